/*
 * Provides a parentless, non-modal wait dialog that deletes itself on close and is built by one of
 * two factory functions. Both factories end in appear, which disables the window active at
 * construction, sets the wait cursor, centres the box, and pumps events so the box is drawn at
 * once. finish undoes all of this and is the only path that closeEvent accepts. The text variant
 * sizes itself to its lines through fitText, while the print variant uses a layout around a
 * page-number label.
 */
#include "ui/wait_box.h"

#include "ui/resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace vardo {

namespace {

// Pixel constants: the label's origin, the margin added to the widest line on opening and on
// replacing the text, and the width used for empty text.
constexpr int kTextLeft = 65, kTextTop = 25;
constexpr int kOpenMargin = 110, kReplaceMargin = 108, kEmptyWidth = 100;

// Returns the widest "\n"-separated line; empty text gives 0.
int longestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

} // namespace

WaitBox::WaitBox(const QString& title)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(title);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::WaitCursor);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    // Remembered at construction time; as a QPointer it reads null if that window is deleted
    // meanwhile.
    owner_ = QApplication::activeWindow();
}

WaitBox* WaitBox::openText(const QString& text, const QString& title) {
    auto* box = new WaitBox(title);
    auto* icon = new QLabel(box);
    icon->setPixmap(box->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setGeometry(18, kTextTop, 32, 32);
    box->text_ = new QLabel(box);
    box->text_->setTextFormat(Qt::PlainText);
    box->text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->fitText(text, kOpenMargin);
    box->appear();
    return box;
}

WaitBox* WaitBox::openPrintProgress(const QString& title, std::function<void()> cancel) {
    auto* box = new WaitBox(title);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 16, 24, 16);
    row->setSpacing(12);
    auto* printer = new QPushButton(box); // bitmap button 101 of the template
    printer->setObjectName("101");
    printer->setFlat(true);
    printer->setFocusPolicy(Qt::NoFocus);
    printer->setIcon(iconOf("PRINT"));
    printer->setIconSize(QSize(48, 48));
    row->addWidget(printer);
    row->addWidget(new QLabel("Sto stampando la pagina n.:", box));
    box->page_ = new QLabel(box);
    box->page_->setObjectName("102");
    // The box's size is fixed at sizeHint below, so the label reserves room for five digits of
    // page number in advance.
    box->page_->setMinimumWidth(box->fontMetrics().horizontalAdvance("00000"));
    row->addWidget(box->page_);
    if (cancel) {
        auto* stop = new QPushButton("&Annulla", box);
        stop->setObjectName("201");
        QObject::connect(stop, &QPushButton::clicked, box, [cancel] { cancel(); });
        row->addWidget(stop);
    }
    box->setFixedSize(box->sizeHint());
    box->appear();
    return box;
}

void WaitBox::appear() {
    if (owner_) owner_->setEnabled(false);
    // Each appear pushes one override cursor, and finish pops it once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    centre();
    // winId creates the native window, so windowHandle() is not null when the transient parent is
    // set.
    winId();
    if (owner_ && owner_->windowHandle())
        windowHandle()->setTransientParent(owner_->windowHandle());
    show();
    raise();
    // The caller goes on working at once: draw the box before it does.
    QCoreApplication::processEvents();
}

void WaitBox::fitText(const QString& text, int margin) {
    QFontMetrics fm(font());
    QString old = text_->text();
    int widest = longestLine(fm, text);
    // "a\nb" counts as 2 lines; empty text counts as 1, because split returns one empty string.
    int lines = static_cast<int>(text.split('\n').size());
    text_->setText(text);
    text_->setGeometry(kTextLeft, kTextTop, widest + 2, lines * fm.height());
    int width = (text.isEmpty() ? kEmptyWidth : widest) + margin;
    int height = (lines + 5) * fm.height();
    if (isVisible()) {
        // A new text moves the edges only when its width changed; the height
        // follows the number of lines, so that no line is cut off.
        if (widest == longestLine(fm, old)) width = this->width();
        if (lines == static_cast<int>(old.split('\n').size())) height = this->height();
        // An unchanged size returns without resizing or re-centring.
        if (QSize(width, height) == size()) return;
    }
    setFixedSize(width, height);
    // Only a visible box is re-centred here; when the box first opens, appear centres it.
    if (isVisible()) centre();
}

void WaitBox::centre() {
    // Uses the owner's screen, or the primary screen without an owner; with no screen at all the
    // box stays where it is.
    QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void WaitBox::setText(const QString& text) {
    if (text_) {
        fitText(text, kReplaceMargin);
        // Events are pumped so the new text is drawn while the caller keeps working.
        QCoreApplication::processEvents();
    }
}

void WaitBox::setPage(int page) {
    if (page_) {
        page_->setText(QString::number(page));
        QCoreApplication::processEvents();
    }
}

QString WaitBox::text() const {
    // A text box has text_; the print variant has only page_.
    return text_ ? text_->text() : page_->text();
}

void WaitBox::finish() {
    // Set before close so that closeEvent accepts this close.
    finishing_ = true;
    if (owner_) {
        owner_->setEnabled(true);
        // The owner is reactivated because it was disabled while the box was open.
        owner_->activateWindow();
    }
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    close();
}

void WaitBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return; // swallowed, not passed on
    QDialog::keyPressEvent(event);
}

void WaitBox::closeEvent(QCloseEvent* event) {
    if (finishing_)
        event->accept();
    else
        event->ignore(); // Alt+F4 and the window manager's close
}

} // namespace vardo
