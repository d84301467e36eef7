/*
 * Builds the Qt widgets that stand for the controls of a dialog model and keeps them in step with
 * it. makeControlWidget picks one class per control kind; each class creates its widget as a child
 * of the DialogWindow, reports how the window should place it, and passes user actions to the
 * Dialog only through act(), naming its control by index. The window calls show() with the model's
 * current state, and the widget repaints from that state; most show() methods compare first so
 * unchanged text is not set again. Entry fields go furthest: PictureEdit hands every key to the
 * model, whose picture decides what is typed, and then redraws from the model's text and cursor.
 */
#include "ui/dialog_controls.h"

#include "common/format.h"
#include "ui/dialog_window.h"
#include "ui/grid_view.h"
#include "ui/qt_text.h"
#include "ui/resources.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vardo {

std::vector<QWidget*> ControlWidget::tabStops() const {
    // A widget that takes no focus is left out of the tab order.
    if (widget_->focusPolicy() == Qt::NoFocus) return {};
    return {widget_};
}

Dialog& ControlWidget::dialog() const { return window_.dialog(); }

// Looked up by index on every call, so it always reads the dialog's current control.
const Control& ControlWidget::control() const { return dialog().controls()[index_]; }

void ControlWidget::act(const std::function<void()>& step) const { window_.act(step); }

void ControlWidget::watchFocus(QWidget* widget) const { window_.watchFocus(widget, index_); }

namespace {

constexpr int kWidestField = 60; // characters; longer fields scroll

QString shownText(const std::string& cp1252) {
    QString text = toQt(cp1252);
    // Windows line ends become single newlines, so split('\n') counts each line once and the text
    // shows no doubled breaks.
    text.replace("\r\n", "\n");
    return text;
}

class LabelControl : public ControlWidget {
public:
    LabelControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        label_ = new QLabel(toQt(control().label), &window);
        // Plain text, so characters that look like markup show as they are.
        label_->setTextFormat(Qt::PlainText);
        widget_ = label_;
    }
    Placement placement() const override { return Placement::WholeRow; }
    void show(const Control& c, bool) override {
        QString text = toQt(c.label);
        // Set only when changed, so a refresh does not disturb the label needlessly.
        if (label_->text() != text) label_->setText(text);
    }

private:
    QLabel* label_;
};

// An entry field: every key goes to the dialog model, whose picture decides
// what it types; the field then shows the model's text and cursor.
class PictureEdit : public QLineEdit {
public:
    PictureEdit(DialogWindow& window, int index)
        : QLineEdit(&window), window_(window), index_(index) {
        // No context menu, dragging or dropping, since each would change the text without passing
        // through the model.
        setContextMenuPolicy(Qt::NoContextMenu);
        setDragEnabled(false);
        setAcceptDrops(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        Dialog& d = window_.dialog();
        // Paste types the clipboard text through the model, so the picture filters it like keys
        // typed one by one.
        if (event->matches(QKeySequence::Paste)) {
            type(QApplication::clipboard()->text());
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            window_.act([&] { d.selectAll(); });
            window_.showControl(index_);
            return;
        }
        // Copy is left to Qt, which copies the selection without changing the text.
        if (event->matches(QKeySequence::Copy)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        std::optional<Picture::Key> key;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->ignore(); // the dialog's default button, or its closing
            return;
        case Qt::Key_Up:
            // Up and Down move between controls, not within the field.
            focusPreviousChild();
            return;
        case Qt::Key_Down:
            focusNextChild();
            return;
        case Qt::Key_Backspace:
            key = Picture::Key::Backspace;
            break;
        case Qt::Key_Delete:
            key = Picture::Key::Delete;
            break;
        case Qt::Key_Left:
            key = Picture::Key::Left;
            break;
        case Qt::Key_Right:
            key = Picture::Key::Right;
            break;
        case Qt::Key_Home:
            key = Picture::Key::Home;
            break;
        case Qt::Key_End:
            key = Picture::Key::End;
            break;
        case Qt::Key_Insert:
            key = Picture::Key::ToggleInsert;
            break;
        default:
            break;
        }
        // Editing keys go to the model and the field is then redrawn from it.
        if (key) {
            window_.act([&] { d.pressKey(*key); });
            window_.showControl(index_);
            return;
        }
        // Shortcuts with Control or Meta, and keys that produce no text, are passed on to the
        // dialog.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier) ||
            event->text().isEmpty()) {
            event->ignore();
            return;
        }
        type(event->text());
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        // Only committed input-method text is typed; accepting the event drops the pre-edit text
        // Qt would otherwise show.
        if (!event->commitString().isEmpty()) type(event->commitString());
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        window_.focused(index_);
        window_.showControl(index_); // over Qt's own selection on entry
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QLineEdit::mouseReleaseEvent(event);
        // Qt has placed the cursor where the mouse was released; the model's cursor is moved to
        // the same place.
        int at = cursorPosition();
        setCursorPosition(at); // the model knows no partial selection
        window_.act([&] { window_.dialog().setCursor(at); });
    }

    // A double click selects the whole field in the model instead of a word.
    void mouseDoubleClickEvent(QMouseEvent*) override {
        window_.act([&] { window_.dialog().selectAll(); });
        window_.showControl(index_);
    }

private:
    void type(const QString& text) {
        Dialog& d = window_.dialog();
        // Control bytes below 32 and 127 are skipped, so a pasted line break or tab is not typed
        // into the field.
        for (char c : fromQt(text))
            if (static_cast<unsigned char>(c) >= 32 && c != 127)
                window_.act([&] { d.typeChar(c); });
        // The field is redrawn once after the whole text, not after each character.
        window_.showControl(index_);
    }

    DialogWindow& window_;
    int index_;
};

int fieldWidth(const QFontMetrics& fm, const Picture& picture, bool hidden) {
    // The picture's length kept between 2 and kWidestField, e.g. a 100-character field is drawn 60
    // characters wide and scrolls.
    int chars = std::clamp(picture.maxLength(), 2, kWidestField);
    // Text fields measure by 'X', others by '0', so a numeric field does not get room meant for
    // wide letters.
    int unit = picture.type() == 'C' ? fm.horizontalAdvance('X') : fm.horizontalAdvance('0');
    if (hidden) unit = std::max(unit, fm.horizontalAdvance(QChar(0x25CF))); // the echo bullet
    // 14 pixels beyond the characters for frame and margins.
    return chars * unit + 14;
}

class EditControl : public ControlWidget {
public:
    EditControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        const Control& c = control();
        edit_ = new PictureEdit(window, index);
        Picture picture = dialog().pictureOf(c);
        // A fixed width keeps the layout from stretching a field past its picture.
        edit_->setFixedWidth(fieldWidth(edit_->fontMetrics(), picture, c.hidden));
        if (c.hidden) edit_->setEchoMode(QLineEdit::Password);
        // Numeric pictures align right, and so does any control that asks for it.
        if (c.rightAlign || picture.type() == 'N') edit_->setAlignment(Qt::AlignRight);
        widget_ = edit_;
    }
    Placement placement() const override { return Placement::Field; }
    void show(const Control& c, bool focused) override {
        // A hidden field shows a bullet for each character typed, none for
        // the blanks that fill it to its length.
        QString text = toQt(c.hidden ? trimRight(c.edit.text) : c.edit.text);
        if (edit_->text() != text) edit_->setText(text);
        // A full selection in the model shows only in the focused field; otherwise the selection
        // is cleared and the cursor shown, at the start when not focused.
        if (focused && c.edit.selectedAll) {
            edit_->selectAll();
        } else {
            edit_->deselect();
            edit_->setCursorPosition(focused ? c.edit.cursor : 0);
        }
    }

private:
    QLineEdit* edit_;
};

// Read-only text of many lines, sized to what it shows when the dialog opens.
class MultiLineControl : public ControlWidget {
public:
    MultiLineControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        const Control& c = control();
        text_ = new QPlainTextEdit(&window);
        text_->setReadOnly(true);
        text_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The control's font replaces the default only when named; a height of zero or less keeps
        // the font's own size.
        if (!c.font.empty()) {
            QFont font(toQt(c.font));
            if (c.fontHeight > 0) font.setPixelSize(c.fontHeight);
            text_->setFont(font);
        }
        // Measured once from the text at construction; later text does not resize the control.
        QFontMetrics fm(text_->font());
        int widest = 0, lines = 0;
        for (const QString& line : shownText(c.edit.text).split('\n')) {
            widest = std::max(widest, fm.horizontalAdvance(line));
            ++lines;
        }
        // Width 40 pixels beyond the widest line, kept within 360–1000; height one line more than
        // the text, kept within 8–30 lines, plus 12 pixels. E.g. 3 lines at most 200 pixels wide
        // give 360 pixels by 8 lines.
        text_->setMinimumSize(std::clamp(widest + 40, 360, 1000),
                              std::clamp(lines + 1, 8, 30) * fm.lineSpacing() + 12);
        widget_ = text_;
        watchFocus(text_);
    }
    Placement placement() const override { return Placement::WholeRow; }
    bool stretches() const override { return true; }
    void show(const Control& c, bool) override {
        QString text = shownText(c.edit.text);
        // Skipped when unchanged, since setPlainText would otherwise reset the scroll position on
        // every refresh.
        if (shown_ == text) return;
        text_->setPlainText(text);
        shown_ = text;
    }

private:
    QPlainTextEdit* text_;
    QString shown_;
};

// A three-state box moves on from undetermined to unticked, then ticked, then
// undetermined again, as the program's users know it.
class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {
        // A two-state box keeps Qt's own toggling.
        if (!isTristate()) return QCheckBox::nextCheckState();
        setCheckState(checkState() == Qt::PartiallyChecked ? Qt::Unchecked
                      : checkState() == Qt::Unchecked      ? Qt::Checked
                                                           : Qt::PartiallyChecked);
    }
};

// Two states, or three when the control says so (no value: undetermined).
class CheckBoxControl : public ControlWidget {
public:
    CheckBoxControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        const Control& c = control();
        box_ = new CheckBox(toQt(c.label), &window);
        box_->setTristate(c.threeState);
        // clicked comes only from the user, so show() setting the state does not write back to the
        // model.
        QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
            Value value;
            // Undetermined leaves the value empty; any other state gives a boolean.
            if (box_->checkState() != Qt::PartiallyChecked) value = box_->checkState() == Qt::Checked;
            act([&] { dialog().setValue(index_, value); });
        });
        widget_ = box_;
        watchFocus(box_);
    }
    Placement placement() const override { return Placement::FieldColumn; }
    void show(const Control& c, bool) override {
        box_->setText(toQt(c.label));
        // Undetermined only for an empty value ('U') in a three-state box; otherwise the value's
        // truth decides between ticked and unticked.
        Qt::CheckState state = valueType(c.value) == 'U' && c.threeState ? Qt::PartiallyChecked
                               : asBool(c.value)                         ? Qt::Checked
                                                                         : Qt::Unchecked;
        box_->setCheckState(state);
    }

private:
    QCheckBox* box_;
};

// A list the person may also type into; its value is the text.
class ComboBoxControl : public ControlWidget {
public:
    ComboBoxControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        combo_ = new QComboBox(&window);
        combo_->setEditable(true);
        for (const std::string& item : control().items) combo_->addItem(toQt(item));
        // Typed text is never added to the list and no completion is offered: the value is only
        // the text.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->setCompleter(nullptr);
        // textEdited comes only from typing, not from setEditText in show(), so a refresh does not
        // write the text back.
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, combo_, [this](const QString& t) {
            act([&] { dialog().setComboText(index_, fromQt(t)); });
        });
        // Choosing an item sets the same text that typing it would.
        QObject::connect(combo_, &QComboBox::activated, combo_, [this](int item) {
            act([&] { dialog().setComboText(index_, fromQt(combo_->itemText(item))); });
        });
        // Both the inner line edit and the combo report focus, since either may hold it.
        watchFocus(combo_->lineEdit());
        widget_ = combo_;
        watchFocus(combo_);
    }
    Placement placement() const override { return Placement::Field; }
    void show(const Control& c, bool) override {
        QString text = toQt(c.edit.text);
        if (combo_->currentText() != text) combo_->setEditText(text);
    }

private:
    QComboBox* combo_;
};

// A list without typing; its value is the text of the chosen item.
class DropDownControl : public ControlWidget {
public:
    DropDownControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        combo_ = new QComboBox(&window);
        for (const std::string& item : control().items) combo_->addItem(toQt(item));
        // activated comes only from the user, so show() selecting an item does not feed back into
        // the model.
        QObject::connect(combo_, &QComboBox::activated, combo_, [this](int item) {
            act([&] { dialog().setValue(index_, fromQt(combo_->itemText(item))); });
        });
        widget_ = combo_;
        watchFocus(combo_);
    }
    Placement placement() const override { return Placement::Field; }
    void show(const Control& c, bool) override {
        // findText gives -1 for a value not in the list, which leaves no item shown.
        combo_->setCurrentIndex(combo_->findText(toQt(asText(c.value))));
    }

private:
    QComboBox* combo_;
};

// One group of radio buttons in a column; the value is the 1-based choice.
class RadioControl : public ControlWidget {
public:
    RadioControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        auto* box = new QWidget(&window);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(box);
        const Control& c = control();
        for (size_t k = 0; k < c.items.size(); ++k) {
            auto* radio = new QRadioButton(toQt(c.items[k]), box);
            // Button ids start at 1 so the group's id is the control's value directly.
            group->addButton(radio, static_cast<int>(k) + 1);
            column->addWidget(radio);
            radios_.push_back(radio);
            watchFocus(radio);
        }
        QObject::connect(group, &QButtonGroup::idClicked, box, [this](int choice) {
            // Stored as a number, the form asNumber reads back in show().
            act([&] { dialog().setValue(index_, static_cast<double>(choice)); });
        });
        widget_ = box;
    }
    Placement placement() const override { return Placement::Field; }
    // Each radio button is a tab stop of its own.
    std::vector<QWidget*> tabStops() const override { return {radios_.begin(), radios_.end()}; }
    // Focus enters at the checked button, else the first; with no items, the empty box itself.
    QWidget* focusTarget() const override {
        for (QRadioButton* radio : radios_)
            if (radio->isChecked()) return radio;
        return radios_.empty() ? widget_ : radios_.front();
    }
    void show(const Control& c, bool) override {
        int choice = static_cast<int>(asNumber(c.value));
        for (size_t k = 0; k < radios_.size(); ++k) radios_[k]->setChecked(int(k) + 1 == choice);
    }

private:
    std::vector<QRadioButton*> radios_;
};

// Any button, with or without an id or a bitmap: a click presses it through
// the model, which holds what each button does.
class ButtonControl : public ControlWidget {
public:
    ButtonControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        const Control& c = control();
        button_ = new QPushButton(toQt(c.label), &window);
        if (c.kind == ControlKind::BitmapButton) {
            // The icon keeps the bitmap's own size instead of being scaled.
            QPixmap picture = bitmap(c.bitmap);
            button_->setIcon(picture);
            button_->setIconSize(picture.size());
        }
        // Auto-default lets a focused button take Enter; the control's flag marks the dialog's
        // default button.
        button_->setAutoDefault(true);
        button_->setDefault(c.defaultButton);
        // The model decides what the press does, found by the control's index.
        QObject::connect(button_, &QPushButton::clicked, button_,
                         [this] { act([&] { dialog().pressAt(index_); }); });
        widget_ = button_;
        watchFocus(button_);
    }
    Placement placement() const override { return Placement::Button; }
    void show(const Control& c, bool) override {
        QString text = toQt(c.label);
        if (button_->text() != text) button_->setText(text);
    }

private:
    QPushButton* button_;
};

class GroupBoxControl : public ControlWidget {
public:
    GroupBoxControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        box_ = new QGroupBox(toQt(control().label), &window);
        widget_ = box_;
    }
    Placement placement() const override { return Placement::Section; }
    void show(const Control& c, bool) override {
        QString text = toQt(c.label);
        if (box_->title() != text) box_->setTitle(text);
    }

private:
    QGroupBox* box_;
};

class ImageControl : public ControlWidget {
public:
    ImageControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        auto* image = new QLabel(&window);
        // Drawn once at construction, which is why show() has nothing to update.
        image->setPixmap(bitmap(control().bitmap));
        widget_ = image;
    }
    Placement placement() const override { return Placement::WholeRow; }
    void show(const Control&, bool) override {}
};

// A grid over a table or a list; without one, an empty space.
class BrowseControl : public ControlWidget {
public:
    BrowseControl(DialogWindow& window, int index) : ControlWidget(window, index) {
        const Control& c = control();
        // Without grid data an empty widget keeps the control's place and grid_ stays null, which
        // show() checks.
        if (!c.grid) {
            widget_ = new QWidget(&window);
            return;
        }
        grid_ = new GridView(*c.grid, &window);
        int width = 0;
        for (const GridColumn& column : c.grid->columns) width += column.width;
        // Minimum width is the sum of the column widths plus 24 pixels; minimum height fits 15
        // rows of the default row height.
        grid_->setMinimumSize(width + 24, 15 * grid_->verticalHeader()->defaultSectionSize());
        widget_ = grid_;
        watchFocus(grid_);
    }
    Placement placement() const override { return Placement::WholeRow; }
    bool stretches() const override { return true; }
    void show(const Control&, bool) override {
        if (grid_) grid_->refresh();
    }

private:
    GridView* grid_ = nullptr;
};

} // namespace

std::unique_ptr<ControlWidget> makeControlWidget(DialogWindow& window, int index) {
    // Buttons with and without a bitmap share one class, which checks the kind itself.
    switch (window.dialog().controls()[index].kind) {
    case ControlKind::Label: return std::make_unique<LabelControl>(window, index);
    case ControlKind::Edit: return std::make_unique<EditControl>(window, index);
    case ControlKind::MultiLine: return std::make_unique<MultiLineControl>(window, index);
    case ControlKind::CheckBox: return std::make_unique<CheckBoxControl>(window, index);
    case ControlKind::ComboBox: return std::make_unique<ComboBoxControl>(window, index);
    case ControlKind::DropDown: return std::make_unique<DropDownControl>(window, index);
    case ControlKind::Radio: return std::make_unique<RadioControl>(window, index);
    case ControlKind::Button:
    case ControlKind::BitmapButton: return std::make_unique<ButtonControl>(window, index);
    case ControlKind::GroupBox: return std::make_unique<GroupBoxControl>(window, index);
    case ControlKind::Image: return std::make_unique<ImageControl>(window, index);
    case ControlKind::Browse: return std::make_unique<BrowseControl>(window, index);
    }
    // Reached only by a kind none of the cases name; the caller then gets null.
    return nullptr;
}

} // namespace vardo
