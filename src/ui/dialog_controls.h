#pragma once
// The widgets of one dialog control. Each kind of control has one small
// adapter here: it makes the control's widgets, reports what the person does
// with them to the dialog model, and shows the control as the model holds it.
// The dialog window only lays the adapters out and keeps focus and enabling.
//
// A new kind of control is one adapter class in dialog_controls.cpp and one
// case in makeControlWidget; nothing else in the window changes.

#include "common/dialog.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vardo {

class DialogWindow;

// Where the window's layout puts a control.
enum class Placement {
    Field,       // a label column at its left, the field beside it
    WholeRow,    // across the whole row of its section
    FieldColumn, // in the field column, without a label
    Button,      // the button row (ids of 200 and above), else beside the last field
    Section,     // a group box: the controls after it go inside
};

class ControlWidget {
public:
    ControlWidget(DialogWindow& window, int index) : window_(window), index_(index) {}
    virtual ~ControlWidget() = default;
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    QWidget* widget() const { return widget_; }
    virtual Placement placement() const = 0;
    // True for controls that should take the dialog's spare height.
    virtual bool stretches() const { return false; }
    // The widgets the Tab key visits, in order.
    virtual std::vector<QWidget*> tabStops() const;
    // The widget that takes the focus when the model puts it on this control.
    virtual QWidget* focusTarget() const { return widget_; }
    // Shows the control's text and value as the model holds them.
    virtual void show(const Control& control, bool focused) = 0;

protected:
    Dialog& dialog() const;
    const Control& control() const;
    // Runs a step of the model on behalf of the person.
    void act(const std::function<void()>& step) const;
    // The model hears when `widget` takes the focus.
    void watchFocus(QWidget* widget) const;

    DialogWindow& window_;
    const int index_;
    QWidget* widget_ = nullptr;
};

// The adapter of the control at `index` of the window's dialog.
std::unique_ptr<ControlWidget> makeControlWidget(DialogWindow& window, int index);

} // namespace vardo
