/*
 * A print preview. PreviewPage draws one page of PicturePages scaled into its view, and
 * PreviewWindow puts it under a toolbar with a page counter and runs it in its own event loop.
 * Unzoomed, the whole page fits the view and the vertical scroll bar chooses the page; zoomed, the
 * page's width fills the view and both bars scroll it. updating_ marks scroll bar changes the code
 * makes itself, so scrollContentsBy ignores them. run() hides the other top-level windows, waits
 * until closeEvent ends its loop, then shows them again.
 */
#include "ui/print_preview.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "print/printer.h"
#include "render/picture_pages.h"
#include "ui/qt_text.h"
#include "ui/resources.h"

namespace vardo {

namespace {

const QColor kBackground(86, 86, 86);
constexpr int kFrame = 12;           // grey around the unzoomed page
constexpr double kScrollStep = 100;  // page pixels a key or wheel step scrolls

} // namespace

PreviewPage::PreviewPage(const PicturePages& pages, QWidget* parent) : QAbstractScrollArea(parent), pages_(pages) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    updateBars();
}

QSizeF PreviewPage::paperSize() const {
    const PaperLayout& paper = pages_.paper();
    // Pixels per millimetre of the printable area give the paper in the same pixels; a zero
    // printable width falls back to 1. E.g. 800 pixels over 200 mm is 4 per mm, so a 210 by 297 mm
    // sheet becomes 840 by 1188.
    const double perMm = paper.printable.widthMm > 0 ? paper.printable.width / paper.printable.widthMm : 1;
    return {paper.paperWidthMm * perMm, paper.paperHeightMm * perMm};
}

double PreviewPage::scale() const {
    const QSizeF paper = paperSize();
    // The frame is taken off both sides. E.g. a 600 by 824 view leaves 576 by 800, and for 840 by
    // 1188 paper fit = min(0.686, 0.673) = 0.673.
    const QSize room = viewport()->size() - QSize(2 * kFrame, 2 * kFrame);
    const double fit = std::min(room.width() / paper.width(), room.height() / paper.height());
    // The floor keeps the scale positive when the view is smaller than its frame and room goes
    // negative.
    if (!zoomed_) return std::max(fit, 0.01);
    // Zoomed, the page's width fills the view. A page wider than high mostly
    // fills it unzoomed already, so 1/1.4 of its width is shown.
    double zoom = (viewport()->width() - 2 * kFrame) / paper.width();
    if (paper.width() > paper.height()) zoom *= 1.4;
    // Zoom never goes below fit, so zooming in never shrinks the page.
    return std::max({zoom, fit, 0.01});
}

QRectF PreviewPage::paperRect() const {
    const QSizeF size = paperSize() * scale();
    double x = (viewport()->width() - size.width()) / 2, y = (viewport()->height() - size.height()) / 2;
    if (zoomed_) {
        // Zoomed and larger than the view in a direction, the page starts kFrame in from the edge,
        // less the scroll value; otherwise it stays centred.
        if (size.width() + 2 * kFrame > viewport()->width()) x = kFrame - horizontalScrollBar()->value();
        if (size.height() + 2 * kFrame > viewport()->height()) y = kFrame - verticalScrollBar()->value();
    }
    return QRectF(QPointF(x, y), size);
}

void PreviewPage::updateBars() {
    // Range and value changes below would reach scrollContentsBy, which must not take them for the
    // user's scrolling.
    updating_ = true;
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    if (!zoomed_) {
        // Unzoomed the vertical bar chooses the page.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Each bar value is a page index; with no pages the range is 0..0.
        v->setRange(0, std::max(0, pages_.pageCount() - 1));
        v->setSingleStep(1);
        v->setPageStep(10);
        v->setValue(page_);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const QSizeF size = paperSize() * scale();
        // The range is how far the framed page overhangs the view. E.g. scaled width 1200 plus 24
        // of frame in an 800-pixel view gives 0..424.
        h->setRange(0, std::max(0, qRound(size.width() + 2 * kFrame - viewport()->width())));
        v->setRange(0, std::max(0, qRound(size.height() + 2 * kFrame - viewport()->height())));
        h->setPageStep(viewport()->width());
        v->setPageStep(viewport()->height());
        v->setSingleStep(20);
    }
    updating_ = false;
}

void PreviewPage::goPage(int page) {
    // Out-of-range pages clamp to the first or last. The early return makes onPageChanged fire
    // only on a real change.
    page = std::clamp(page, 0, std::max(0, pages_.pageCount() - 1));
    if (page == page_) return;
    page_ = page;
    if (!zoomed_) {
        // Without the flag, setValue would come back here through scrollContentsBy.
        updating_ = true;
        verticalScrollBar()->setValue(page_);
        updating_ = false;
    }
    viewport()->update();
    if (onPageChanged) onPageChanged();
}

void PreviewPage::toggleZoom(QPoint at) {
    // The clicked point in unscaled paper pixels, taken before zoomed_ flips, because scale and
    // paperRect depend on it.
    const QRectF before = paperRect();
    const QPointF onPaper = (QPointF(at) - before.topLeft()) / scale();
    zoomed_ = !zoomed_;
    // The bars get their new ranges before their values are set, since a value outside the range
    // is clamped.
    updateBars();
    if (zoomed_) {
        // The same paper point at the new scale, then centred in the view. E.g. paper point (100,
        // 200) at scale 2 sits at (212, 412) in the framed page, so an 800 by 600 view gets values
        // 0 (clamped from -188) and 112.
        const QPointF target = onPaper * scale() + QPointF(kFrame, kFrame);
        updating_ = true;
        horizontalScrollBar()->setValue(qRound(target.x() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(qRound(target.y() - viewport()->height() / 2.0));
        updating_ = false;
    }
    viewport()->update();
}

QPointF PreviewPage::scrolledTo() const {
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()) / scale();
}

void PreviewPage::scrollBy(double x, double y) {
    // Distances come in paper pixels and are scaled to the view: kScrollStep 100 at scale 2 moves
    // 200. These changes go through scrollContentsBy, which repaints.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(x * scale()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(y * scale()));
}

void PreviewPage::scrollContentsBy(int, int) {
    if (updating_) return;
    // Unzoomed, dragging the vertical bar turns the page.
    if (!zoomed_)
        goPage(verticalScrollBar()->value());
    else
        viewport()->update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    if (pages_.pageCount() == 0) return;
    const QRectF paper = paperRect();
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PageMetrics& m = pages_.metrics();
    const double s = scale();
    // The page's drawing area is its metrics' offset and size, scaled and moved with the paper.
    pages_.drawPage(painter, page_,
                    QRectF(paper.x() + m.offsetX * s, paper.y() + m.offsetY * s, m.width * s, m.height * s));
}

void PreviewPage::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are computed again after it changes.
    updateBars();
}

void PreviewPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) toggleZoom(event->position().toPoint());
}

void PreviewPage::keyPressEvent(QKeyEvent* event) {
    const int last = pages_.pageCount() - 1;
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        // Zoomed, Home and End go to the top and bottom of the same page.
        if (zoomed_) v->setValue(v->minimum()); else goPage(0);
        break;
    case Qt::Key_End:
        if (zoomed_) v->setValue(v->maximum()); else goPage(last);
        break;
    // Page Up and Page Down turn the page even when zoomed; the scroll position is kept.
    case Qt::Key_PageUp: goPage(page_ - 1); break;
    case Qt::Key_PageDown: goPage(page_ + 1); break;
    case Qt::Key_Up:
        if (zoomed_) scrollBy(0, -kScrollStep); else goPage(page_ - 1);
        break;
    case Qt::Key_Down:
        if (zoomed_) scrollBy(0, kScrollStep); else goPage(page_ + 1);
        break;
    case Qt::Key_Left:
        if (zoomed_) scrollBy(-kScrollStep, 0);
        break;
    case Qt::Key_Right:
        if (zoomed_) scrollBy(kScrollStep, 0);
        break;
    // Other keys are left unaccepted.
    default: event->ignore(); return;
    }
    event->accept();
}

void PreviewPage::wheelEvent(QWheelEvent* event) {
    // A notch is 120 units; a smaller delta rounds to 0 and is dropped. Turning the wheel away
    // from the user (positive) goes to an earlier page.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return;
    if (zoomed_)
        scrollBy(0, -notches * kScrollStep);
    else
        goPage(page_ - notches);
    event->accept();
}

PreviewWindow::PreviewWindow(TPrinter& job, const QString& mainTitle) : QWidget(nullptr, Qt::Window), job_(job) {
    // A reference dynamic_cast throws std::bad_cast if the job's pages are not PicturePages.
    const auto& pages = dynamic_cast<const PicturePages&>(*job.pages());
    setWindowTitle(mainTitle + " - " + toQt(job.cDocument));
    setWindowIcon(iconOf("ICONA"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tools = new QToolBar(this);
    tools->setIconSize(QSize(24, 24));
    tools->setMinimumHeight(39);
    view_ = new PreviewPage(pages, this);
    struct Button {
        const char* bitmap;
        const char* tip;
        std::function<void()> action;
        bool separatorBefore;
    };
    PreviewPage& v = *view_;
    const Button buttons[] = {
        {"TOP", "Prima pagina", [&v] { v.goPage(0); }, false},
        {"PREVIOUS", "Pagina precedente", [&v] { v.goPage(v.page() - 1); }, false},
        {"NEXT", "Pagina successiva", [&v] { v.goPage(v.page() + 1); }, false},
        {"BOTTOM", "Ultima pagina", [&v, &pages] { v.goPage(pages.pageCount() - 1); }, false},
        {"ZOOM", "Zoom", [&v] { v.toggleZoom(v.viewport()->rect().center()); }, true},
        {"PRINT", "Stampa documento", [this] { job_.PRINTDIALOG(view_->page()); }, true},
        {"SAVEPDF", "Salva come PDF", [this] { job_.SavePDF(std::nullopt, false); }, true},
        {"SENDMAIL", "Invia PDF per email", [this] { job_.SavePDF(std::nullopt, true); }, false},
        {"EXIT", "Esci dall'anteprima di stampa", [this] { close(); }, true},
    };
    for (const Button& b : buttons) {
        // A job with lNoPrint gets no print button.
        if (job.lNoPrint && std::string_view(b.bitmap) == "PRINT") continue;
        if (b.separatorBefore) tools->addSeparator();
        auto* button = new QToolButton(tools);
        button->setObjectName(b.bitmap);
        button->setIcon(iconOf(b.bitmap));
        button->setToolTip(toQt(b.tip));
        button->setFixedSize(33, 33);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, b.action);
        tools->addWidget(button);
    }
    counter_ = new QLabel(tools);
    QFont small = counter_->font();
    small.setPixelSize(12);
    counter_->setFont(small);
    // The counter is placed at a fixed spot over the toolbar, outside its layout.
    counter_->move(340, 10);
    column->addWidget(tools);
    column->addWidget(view_, 1);
    auto* bar = new QStatusBar(this);
    bar->showMessage("Anteprima di stampa");
    column->addWidget(bar);
    // The counter follows each page change the view reports.
    view_->onPageChanged = [this] { showCounter(); };
    showCounter();
}

QString PreviewWindow::counterText() const {
    return counter_->text();
}

void PreviewWindow::showCounter() {
    // Pages are shown counted from 1.
    counter_->setText(QString("Pagina: %1 di %2").arg(view_->page() + 1).arg(job_.pageCount()));
    counter_->adjustSize();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // The page view takes the keys wherever the focus is.
    QApplication::sendEvent(view_, event);
}

void PreviewWindow::run() {
    // Only the preview shows while it is open.
    std::vector<QPointer<QWidget>> hidden;
    const QPointer<QWidget> active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) hidden.push_back(w);
    for (QWidget* w : hidden) w->hide();
    QEventLoop loop;
    // closeEvent calls this to end the loop below.
    closed_ = [&loop] { loop.quit(); };
    showMaximized();
    view_->setFocus();
    loop.exec();
    // Reset before the loop it captured goes out of scope, so a later close does not call into it.
    closed_ = nullptr;
    for (const QPointer<QWidget>& w : hidden)
        if (w) w->show();
    // The person goes on where they printed from.
    if (active && active->isVisible()) active->activateWindow();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Only set while run() is waiting; a close at any other time calls nothing.
    if (closed_) closed_();
}

} // namespace vardo
