/*
 * Builds and runs a modal window for a Dialog model. build() asks makeControlWidget for one
 * adapter per control, then puts each adapter's widget into the grid of its section or into the
 * bottom button row, and chains the Tab order. What the person does comes back through act() and
 * the focus filter and goes to the model. The model answers through View: sync() redraws every
 * control, markInvalid() draws a red line under one, and close() ends the window with the model's
 * result. shown_ is indexed like dialog_.controls(), so one index serves both.
 */
#include "ui/dialog_window.h"

#include "ui/program_call.h"
#include "ui/qt_text.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardo {

namespace {

// Button controls with ids from this value up go into the bottom button row; lower ids sit beside
// the field placed just before them, or else in the field column.
constexpr int kFirstDialogButton = 200;

} // namespace

DialogWindow::DialogWindow(Dialog& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
    setModal(true);
    setWindowTitle(toQt(dialog.caption));
    build();
    // Moved before it shows, the window stays there instead of being centred.
    if (dialog.ownerOffset && owner)
        move(owner->window()->frameGeometry().topLeft() +
             QPoint(dialog.ownerOffset->right, dialog.ownerOffset->down));
    // One red strip serves the whole window: it stays hidden until markInvalid places it under a
    // control, in window coordinates.
    redLine_ = new QWidget(this);
    redLine_->setObjectName("invalidMark");
    redLine_->setAutoFillBackground(true);
    QPalette red = redLine_->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    redLine_->setPalette(red);
    redLine_->hide();
}

DialogWindow::~DialogWindow() = default;

QWidget* DialogWindow::widgetOf(int index) const {
    return index >= 0 && index < static_cast<int>(shown_.size()) ? shown_[index].control->widget()
                                                                 : nullptr;
}

void DialogWindow::act(const std::function<void()>& step) {
    callProgram(step);
}

void DialogWindow::build() {
    auto& controls = dialog_.controls();
    shown_.resize(controls.size());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(10);
    auto* buttons = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right and is the layout's first item, so a
    // count above one at the end means at least one button went in.
    buttons->addStretch(1);
    bool stretches = false;

    // With a group box, the grid becomes the box's own layout, and the box itself is already in
    // outer; with nullptr the grid goes straight into the outer column, as the dialog's first
    // section.
    auto newSection = [&](QWidget* box) {
        auto* grid = new QGridLayout(box);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        if (!box) outer->addLayout(grid);
        return Section{grid};
    };
    Section section = newSection(nullptr);
    QHBoxLayout* besideField = nullptr; // the row of the field placed last
    QLabel* pendingLabel = nullptr;

    // Enter confirms: without a button marked as the default, the confirm
    // button is, so that Qt never makes the first button ("Sfoglia") the default.
    const bool defaultMarked =
        std::any_of(controls.begin(), controls.end(), [](const Control& c) { return c.defaultButton; });
    // Every adapter is made before any is placed, because placing a Label reads the placement of
    // the adapter after it.
    for (size_t n = 0; n < controls.size(); ++n) {
        shown_[n].control = makeControlWidget(*this, static_cast<int>(n));
        if (!defaultMarked && controls[n].id == 201)
            if (auto* button = qobject_cast<QPushButton*>(shown_[n].control->widget()))
                button->setDefault(true);
        shown_[n].control->widget()->setObjectName(QString::number(controls[n].id));
    }
    for (size_t n = 0; n < controls.size(); ++n) {
        const int i = static_cast<int>(n);
        const Control& c = controls[n];
        const ControlWidget& shown = *shown_[n].control;
        QWidget* w = shown.widget();
        if (shown.stretches()) stretches = true;
        const Placement placement = shown.placement();
        // These buttons leave the grid and end any run beside a field, so a low-id button after
        // them falls through to the field column.
        if (placement == Placement::Button && c.id >= kFirstDialogButton) {
            buttons->addWidget(w);
            besideField = nullptr;
            continue;
        }
        // A group box starts a new section: its grid starts again at row 0, and the controls that
        // follow go inside it until the next group box.
        if (placement == Placement::Section) {
            outer->addWidget(w);
            section = newSection(w);
            besideField = nullptr;
            continue;
        }
        if (placement == Placement::Button && besideField && c.row < 0) {
            // Inserted before the cell's trailing stretch, its last item. Example: a cell holding
            // [field, stretch] becomes [field, button, stretch], and a second button goes before
            // the stretch again.
            besideField->insertWidget(besideField->count() - 1, w);
            continue;
        }
        // A label right before a field without its own label is that field's label.
        if (c.kind == ControlKind::Label && c.row < 0 && n + 1 < controls.size()) {
            const Control& next = controls[n + 1];
            if (shown_[n + 1].control->placement() == Placement::Field && next.label.empty() &&
                next.row < 0) {
                // Held rather than placed: place() puts it in the label column of the next field's
                // row, and std::exchange hands it over once and then clears it.
                pendingLabel = static_cast<QLabel*>(w);
                continue;
            }
        }
        place(i, section, std::exchange(pendingLabel, nullptr), besideField);
    }
    if (buttons->count() > 1)
        outer->addLayout(buttons);
    else
        delete buttons;
    // With no stretching control, the window is fixed at its layout's size hint.
    if (!stretches) outer->setSizeConstraint(QLayout::SetFixedSize);

    // The Tab key follows the template.
    QWidget* previous = nullptr;
    // One chain runs across all controls in template order, with each adapter's stops kept in
    // their own order; setTabOrder links each stop to the one before it.
    for (const Shown& s : shown_) {
        for (QWidget* w : s.control->tabStops()) {
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    }
}

// An unhinted control takes section.nextRow, and a hinted row also pushes nextRow past itself, so
// later unhinted controls go below it. Pair p has label column 2p and field column 2p+1. Example:
// col 1 with span 2 puts the label in column 2 and the field in columns 3 to 5 (2*2-1 = 3
// columns).
void DialogWindow::place(int index, Section& section, QLabel* label, QHBoxLayout*& besideField) {
    const Control& c = dialog_.controls()[index];
    Shown& s = shown_[index];
    QWidget* widget = s.control->widget();
    const bool hinted = c.row >= 0;
    const int row = hinted ? c.row : section.nextRow;
    const int pair = hinted && c.col >= 0 ? c.col : 0;
    const int span = std::max(1, c.span);
    section.nextRow = std::max(section.nextRow, row + 1);
    // Cleared first, so only a Field leaves a row that a following low-id button can join.
    besideField = nullptr;

    const Placement placement = s.control->placement();
    if (placement == Placement::Field) {
        if (!label && !c.label.empty()) {
            label = new QLabel(toQt(c.label), this);
            label->setTextFormat(Qt::PlainText);
        }
        if (label) {
            std::vector<QWidget*> stops = s.control->tabStops();
            // The buddy is the first tab stop, so the label's shortcut key lands where Tab would
            // enter the control.
            label->setBuddy(stops.empty() ? widget : stops.front());
            section.grid->addWidget(label, row, 2 * pair, Qt::AlignLeft | Qt::AlignVCenter);
            s.label = label;
        }
        // The field keeps its own width inside a row layout with a trailing stretch, and buttons
        // placed beside it go before that stretch.
        auto* cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(widget);
        cell->addStretch(1);
        section.grid->addLayout(cell, row, 2 * pair + 1, 1, 2 * span - 1);
        besideField = cell;
    } else if (placement == Placement::WholeRow) {
        Qt::Alignment align = c.kind == ControlKind::Image ? Qt::AlignHCenter : Qt::Alignment();
        // Unhinted, a span of -1 reaches the grid's last column; hinted, it covers the label and
        // field columns of `span` pairs.
        int columns = hinted ? 2 * span : -1;
        section.grid->addWidget(widget, row, 2 * pair, 1, columns, align);
    } else {
        // FieldColumn controls, and low-id buttons with no field to join, take the field column of
        // their pair with no label.
        section.grid->addWidget(widget, row, 2 * pair + 1, 1, 2 * span - 1, Qt::AlignLeft);
    }
}

void DialogWindow::watchFocus(QWidget* widget, int index) {
    focusIndex_.insert(widget, index);
    widget->installEventFilter(this);
}

// Only FocusIn on watched widgets is reported to the model; every event is still passed on to
// QDialog.
bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto found = focusIndex_.constFind(watched);
        if (found != focusIndex_.constEnd()) focused(*found);
    }
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::focused(int index) {
    // Nothing is done when the model already has the focus here, so focus set by setFocusFromModel
    // does not call back into the model.
    if (dialog_.focus() == index) return;
    act([&] { dialog_.focusTo(index); });
}

void DialogWindow::sync() {
    // A sync requested while another is running returns at once.
    if (syncing_) return;
    syncing_ = true;
    setWindowTitle(toQt(dialog_.caption));
    for (size_t i = 0; i < shown_.size(); ++i) showControl(static_cast<int>(i));
    syncing_ = false;
    setFocusFromModel();
}

void DialogWindow::setFocusFromModel() {
    std::optional<int> focus = dialog_.focus();
    if (!focus) return;
    QWidget* target = shown_[*focus].control->focusTarget();
    // The focus does not move to a widget that cannot take it (hidden, even through a parent,
    // disabled, or NoFocus), and it is not set again when it is already there.
    if (!target || target->hasFocus() || !target->isEnabled() || !target->isVisibleTo(this)) return;
    if (target->focusPolicy() == Qt::NoFocus) return;
    target->setFocus(Qt::OtherFocusReason);
}

void DialogWindow::showControl(int index) {
    const Control& c = dialog_.controls()[index];
    Shown& s = shown_[index];
    QWidget* w = s.control->widget();
    bool enabled = true;
    act([&] { enabled = dialog_.enabled(index); });
    w->setEnabled(enabled);
    if (s.label) s.label->setEnabled(enabled);
    // isHidden() equal to c.visible means the widget and the model disagree; only then are the
    // widget and its label toggled.
    if (w->isHidden() == c.visible) {
        w->setHidden(!c.visible);
        if (s.label) s.label->setHidden(!c.visible);
    }
    s.control->show(c, dialog_.focus() == index);
}

void DialogWindow::markInvalid(int index, bool on) {
    QWidget* w = widgetOf(index);
    if (!on || !w) {
        redLine_->hide();
        return;
    }
    // The line starts at the control's bottom-left corner in window coordinates, is 2 pixels high
    // and as wide as the control. raise() keeps it above the widgets it overlaps. Marking another
    // control moves the same line there.
    QPoint under = w->mapTo(this, QPoint(0, w->height()));
    redLine_->setGeometry(under.x(), under.y(), w->width(), 2);
    redLine_->show();
    redLine_->raise();
}

void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus is applied again once the window is shown.
    setFocusFromModel();
}

void DialogWindow::reject() {
    // Esc does not close the window by itself: it asks the model, which ends the window through
    // View::close.
    act([&] { dialog_.requestClose(); });
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // A close from the title bar also asks the model unless it has already ended, and the window
    // closes only when the model has ended.
    if (!dialog_.ended()) act([&] { dialog_.requestClose(); });
    if (dialog_.ended())
        event->accept();
    else
        event->ignore();
}

} // namespace vardo
