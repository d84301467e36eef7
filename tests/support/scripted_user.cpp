/*
 * Stands in for the person and the desktop during tests. Installed as the program's user
 * interface, it meets each message, dialog and file dialog by matching it against a script of
 * steps queued beforehand, in order. Anything unexpected records a test failure and throws
 * ScriptFailure, which stops the program's flow. Inside a dialog, steps are played on its controls
 * until the dialog ends. Wait boxes, beeps, printing, mail and desktop openings are recorded in
 * public lists for the test to check.
 */
#include "support/scripted_user.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cp1252.h"
#include "print/printer.h"

namespace vardo::test {

namespace {

// The program's form of a scripted text: Windows-1252, ";" as line break.
std::string programText(const std::string& utf8, bool lineBreaks) {
    // Scripts are written in UTF-8 but compared with the program's Windows-1252 text, so each text
    // is converted once, when it is queued.
    std::string out = utf8ToCp1252(utf8);
    if (lineBreaks)
        for (char& c : out)
            if (c == ';') c = '\n';
    return out;
}

std::string shownText(const std::string& cp) { return cp1252ToUtf8(cp); }

class ScriptedView : public DialogView {
public:
    explicit ScriptedView(ScriptedUser& user) : user_(user) {}
    void sync() override {}
    // Only marks being set are recorded; clearing a mark leaves the list as it is.
    void markInvalid(int index, bool on) override {
        if (on) user_.invalidMarks.push_back(index);
    }
    void close() override {}

private:
    ScriptedUser& user_;
};

// A child window as the scripted user sees it: closing takes it off the list.
class ScriptedWindowView : public WindowView {
public:
    ScriptedWindowView(ScriptedUser& user, Window& window) : user_(user), window_(window) {}
    void refresh() override {}
    // The window is taken off the children list and forgets its view, and then the view deletes
    // itself. Nothing of the view may be used after that.
    void close() override {
        std::erase(user_.children, &window_);
        window_.view = nullptr;
        delete this;
    }
    void activate() override {
        if (window_.onFocus) window_.onFocus();
    }

private:
    ScriptedUser& user_;
    Window& window_;
};

} // namespace

// Keeps the interface that was installed before, so the destructor can put it back.
ScriptedUser::ScriptedUser() { previous_ = setUserInterface(this); }

ScriptedUser::~ScriptedUser() {
    // Iterates over a copy, because each close erases its window from `children`.
    for (Window* w : std::vector<Window*>(children)) w->view->close();
    setUserInterface(previous_);
    // After a failure the rest of the script is not reported a second time.
    if (!failed_) finish();
}

ScriptedUser& ScriptedUser::expectMessage(const std::string& text, int answer) {
    // The answer the message box will return is kept in the step's id.
    script_.push_back({Kind::Message, programText(text, true), answer});
    return *this;
}

ScriptedUser& ScriptedUser::expectDialog(const std::string& templateName) {
    script_.push_back({Kind::Dialog, templateName});
    return *this;
}

ScriptedUser& ScriptedUser::type(int id, const std::string& text) {
    script_.push_back({Kind::Type, programText(text, false), id});
    return *this;
}

ScriptedUser& ScriptedUser::keys(int id, const std::string& text) {
    script_.push_back({Kind::Keys, programText(text, false), id});
    return *this;
}

ScriptedUser& ScriptedUser::choose(int id, Value value) {
    script_.push_back({Kind::Choose, {}, id, std::move(value)});
    return *this;
}

ScriptedUser& ScriptedUser::press(int id) {
    script_.push_back({Kind::Press, {}, id});
    return *this;
}

ScriptedUser& ScriptedUser::gridKeys(int id, const std::string& keys) {
    script_.push_back({Kind::GridKeys, keys, id});
    return *this;
}

ScriptedUser& ScriptedUser::clickRow(int id, int row, bool twice) {
    // The row is carried as a number in the step's value.
    script_.push_back({Kind::ClickRow, {}, id, Value(static_cast<double>(row)), {}, {}, twice});
    return *this;
}

ScriptedUser& ScriptedUser::pressLabelled(const std::string& label) {
    script_.push_back({Kind::PressLabelled, programText(label, false)});
    return *this;
}

ScriptedUser& ScriptedUser::escape() {
    script_.push_back({Kind::Escape});
    return *this;
}

ScriptedUser& ScriptedUser::inspect(std::function<void(Dialog&)> check) {
    Step s{Kind::Inspect};
    s.check = std::move(check);
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::expectOpenFile(const std::string& title, std::optional<std::string> path) {
    Step s{Kind::OpenFile, programText(title, false)};
    s.path = std::move(path);
    script_.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::expectSaveFile(const std::string& title, std::optional<std::string> path) {
    Step s{Kind::SaveFile, programText(title, false)};
    s.path = std::move(path);
    script_.push_back(std::move(s));
    return *this;
}

// Reports the first step the program never reached, if any. The script is emptied either way, so
// it can be filled again, as between test cases.
void ScriptedUser::finish() {
    if (at_ < script_.size())
        ADD_FAILURE() << "the program never showed what the script expected next: "
                      << describe(script_[at_]);
    script_.clear();
    at_ = 0;
}

std::string ScriptedUser::describe(const Step& step) {
    switch (step.kind) {
    case Kind::Message: return "message \"" + shownText(step.text) + "\"";
    case Kind::Dialog: return "dialog " + step.text;
    case Kind::Type: return "typing \"" + shownText(step.text) + "\" in " + std::to_string(step.id);
    case Kind::Keys: return "keys \"" + shownText(step.text) + "\" in " + std::to_string(step.id);
    case Kind::Choose: return "a choice in " + std::to_string(step.id);
    case Kind::Press: return "pressing " + std::to_string(step.id);
    case Kind::GridKeys: return "keys \"" + shownText(step.text) + "\" in grid " + std::to_string(step.id);
    case Kind::ClickRow: return "a click on a row of grid " + std::to_string(step.id);
    case Kind::PressLabelled: return "pressing \"" + shownText(step.text) + "\"";
    case Kind::Escape: return "Esc";
    case Kind::Inspect: return "a look at the dialog";
    case Kind::OpenFile: return "open-file dialog \"" + shownText(step.text) + "\"";
    case Kind::SaveFile: return "save-file dialog \"" + shownText(step.text) + "\"";
    case Kind::Preview: return "print preview \"" + shownText(step.text) + "\"";
    case Kind::PrinterSetup: return "the printer set-up";
    }
    return {};
}

// Throwing stops the program where it stands, so nothing after the unexpected prompt runs against
// a script that no longer matches.
void ScriptedUser::fail(const std::string& shown) {
    std::string expected = at_ < script_.size() ? describe(script_[at_]) : "nothing more";
    ADD_FAILURE() << "the program showed " << shown << "; the script expected " << expected;
    failed_ = true;
    throw ScriptFailure{shown};
}

ScriptedUser::Step ScriptedUser::next(const std::string& shown) {
    if (at_ >= script_.size()) fail(shown);
    return script_[at_++];
}

// With `answerEveryMessage_` set, messages are only recorded and get a fixed answer: OK for
// information, No for a yes/no question, Cancel otherwise.
int ScriptedUser::messageBox(const std::string& text, const std::string& title, int type) {
    if (answerEveryMessage_) {
        messages.push_back(shownText(text));
        return type == MSG_INFO ? BTN_OK : type == MSG_YESNO || type == MSG_YESNO_NO ? BTN_NO : BTN_CANCEL;
    }
    std::string shown = "message \"" + shownText(text) + "\" (type " + std::to_string(type) +
                        ", title \"" + shownText(title) + "\")";
    // The step's text is already in the program's form, so the program's text is compared as it
    // stands.
    if (at_ >= script_.size() || script_[at_].kind != Kind::Message || script_[at_].text != text)
        fail(shown);
    Step s = next(shown);
    return s.id;
}

void ScriptedUser::beep(int hertz, int) { beeps.push_back(hertz); }

void ScriptedUser::openWaitBox(const std::string& text, const std::string& title) {
    waitOpen_ = true;
    waitLog.push_back("open " + shownText(title) + ": " + shownText(text));
}

void ScriptedUser::setWaitText(const std::string& text) { waitLog.push_back("text: " + shownText(text)); }

void ScriptedUser::openPrintProgress() {
    waitOpen_ = true;
    waitLog.push_back("open print progress");
}

void ScriptedUser::setPrintPage(int page) {
    waitLog.push_back("page " + std::to_string(page));
    // When the job was opened with a cancel action, reaching `cancelAtPage` runs it, as if the
    // person pressed cancel at that page.
    if (cancelJob_ && cancelAtPage == page) cancelJob_();
}

void ScriptedUser::closeWaitBox() {
    waitOpen_ = false;
    // Closing drops the cancel action, so a later page cannot call it.
    cancelJob_ = nullptr;
    waitLog.push_back("close");
}

ScriptedUser& ScriptedUser::expectPreview(const std::string& document, std::function<void(TPrinter&)> act) {
    Step s{Kind::Preview, programText(document, false)};
    s.act = std::move(act);
    script_.push_back(std::move(s));
    return *this;
}

bool ScriptedUser::openPrinter(TPrinter& job) {
    // Without `printerPages` the print dialog counts as cancelled. Otherwise the job gets those
    // pages, and also the default printer when it names none.
    if (!printerPages) return false;
    if (job.cModel.empty()) job.cModel = defaultPrinter;
    job.setPages(printerPages());
    return true;
}

bool ScriptedUser::printPages(TPrinter& job, const std::string& printer, const std::vector<int>& pages,
                              const std::function<void()>& beforePage) {
    // Only an installed printer prints. `beforePage` runs once per page before the job is
    // recorded.
    if (std::find(installedPrinters.begin(), installedPrinters.end(), printer) == installedPrinters.end())
        return false;
    for (size_t i = 0; i < pages.size(); ++i) beforePage();
    printed.push_back({printer, job.cDocument, pages});
    return true;
}

ScriptedUser& ScriptedUser::expectPrinterSetup(std::optional<std::string> printer) {
    Step s{Kind::PrinterSetup};
    s.path = std::move(printer);
    script_.push_back(std::move(s));
    return *this;
}

bool ScriptedUser::printerSetup() {
    const std::string shown = "the printer set-up";
    if (at_ >= script_.size() || script_[at_].kind != Kind::PrinterSetup) fail(shown);
    const Step step = next(shown);
    // A step with no printer is the person cancelling the set-up; a step with a printer makes it
    // the default.
    if (!step.path) return false;
    defaultPrinter = *step.path;
    return true;
}

void ScriptedUser::openJobProgress(const std::string& title, std::function<void()> cancel) {
    waitOpen_ = true;
    cancelJob_ = std::move(cancel);
    waitLog.push_back("open job " + shownText(title));
}

void ScriptedUser::showPreview(TPrinter& job) {
    const std::string shown = "print preview \"" + shownText(job.cDocument) + "\"";
    if (at_ >= script_.size() || script_[at_].kind != Kind::Preview || script_[at_].text != job.cDocument)
        fail(shown);
    Step step = next(shown);
    if (step.act) step.act(job);
}

bool ScriptedUser::mailFile(const std::string& path) {
    mailed.push_back(path);
    return true;
}

std::optional<std::string> ScriptedUser::fileDialog(Kind kind, const FileDialogSpec& request) {
    // Every request is recorded, including one that then fails the script.
    fileDialogs.push_back(request);
    std::string shown = std::string(kind == Kind::OpenFile ? "open" : "save") + "-file dialog \"" +
                        shownText(request.title) + "\"";
    if (at_ >= script_.size() || script_[at_].kind != kind || script_[at_].text != request.title)
        fail(shown);
    // Returns the scripted path, or no value for a cancelled dialog.
    return next(shown).path;
}

std::optional<std::string> ScriptedUser::openFileDialog(const FileDialogSpec& request) {
    return fileDialog(Kind::OpenFile, request);
}

std::optional<std::string> ScriptedUser::saveFileDialog(const FileDialogSpec& request) {
    return fileDialog(Kind::SaveFile, request);
}

void ScriptedUser::perform(Dialog& dialog, const Step& step) {
    auto indexOf = [&](int id) {
        int i = dialog.indexOf(id);
        if (i < 0) fail("dialog " + dialog.templateName() + " without a control " + std::to_string(id));
        return i;
    };
    switch (step.kind) {
    case Kind::Type:
    case Kind::Keys: {
        // Type replaces the field's content by selecting all first, and empties it with Delete
        // when the text is empty. Keys types without selecting.
        int i = indexOf(step.id);
        dialog.focusTo(i);
        if (step.kind == Kind::Type) {
            dialog.selectAll();
            if (step.text.empty()) dialog.pressKey(Picture::Key::Delete);
        }
        for (char c : step.text) dialog.typeChar(c);
        break;
    }
    // Focus moves first, as with a person, and then the value is set.
    case Kind::Choose: dialog.focusTo(indexOf(step.id)); dialog.setValue(indexOf(step.id), step.value); break;
    case Kind::Press:
        // Called only so that a missing control fails before the press.
        indexOf(step.id);
        dialog.press(step.id);
        break;
    case Kind::GridKeys:
    case Kind::ClickRow: performInGrid(dialog, step); break;
    case Kind::PressLabelled: {
        auto& controls = dialog.controls();
        auto button = std::find_if(controls.begin(), controls.end(), [&](const Control& c) {
            std::string shown = c.label;
            // Labels are compared with every "&" removed, and only buttons and bitmap buttons
            // count.
            std::erase(shown, '&');
            return (c.kind == ControlKind::Button || c.kind == ControlKind::BitmapButton) &&
                   shown == step.text;
        });
        if (button == controls.end())
            fail("dialog " + dialog.templateName() + " without a button \"" + shownText(step.text) + "\"");
        dialog.pressAt(static_cast<int>(button - controls.begin()));
        break;
    }
    case Kind::Escape: dialog.requestClose(); break;
    case Kind::Inspect: step.check(dialog); break;
    default: break;
    }
}

// What the Qt grid does for the same keys and clicks: the handler runs with the
// row made current, then the dialog shows what it changed.
void ScriptedUser::performInGrid(Dialog& dialog, const Step& step) {
    const int i = dialog.indexOf(step.id);
    Control* c = i < 0 ? nullptr : &dialog.controls()[static_cast<size_t>(i)];
    // A missing control and a control that is not a grid fail the same way.
    if (!c || c->kind != ControlKind::Browse || !c->grid)
        fail("dialog " + dialog.templateName() + " without a grid " + std::to_string(step.id));
    dialog.focusTo(i);
    Grid& grid = *c->grid;
    if (step.kind == Kind::ClickRow) {
        const int row = static_cast<int>(asNumber(step.value));
        // The row is made current before the handler runs. The double-click handler runs when
        // `twice` is set, the click handler otherwise.
        grid.source->goRow(row);
        auto& handler = step.twice ? grid.onDoubleClick : grid.onClick;
        if (handler) handler(row, 0);
    } else {
        for (char key : step.text) {
            // A newline is Enter on the current row, and is skipped when there is no current row
            // or no Enter handler. Every other key goes to `onKey`.
            if (key == '\n') {
                const int row = grid.source->currentRow();
                if (row < 0 || !grid.onEnter) continue;
                grid.source->goRow(row);
                grid.onEnter(row);
            } else if (grid.onKey) {
                grid.onKey(key == '\b' ? 8 : key);
            }
        }
    }
    // The dialog is synced once, after all the keys.
    dialog.sync();
}

int ScriptedUser::runDialog(Dialog& dialog) {
    std::string shown = "dialog " + dialog.templateName() + " \"" + shownText(dialog.caption) + "\"";
    // The dialog is matched by template name only, not by caption.
    if (at_ >= script_.size() || script_[at_].kind != Kind::Dialog || script_[at_].text != dialog.templateName())
        fail(shown);
    next(shown);
    ScriptedView view(*this);
    dialog.attach(&view);
    while (!dialog.ended()) {
        if (at_ >= script_.size()) fail(shown + " still open, with nothing left to do");
        Kind k = script_[at_].kind;
        // These steps need the dialog to hand control back. Meeting one while the dialog is still
        // open means it would wait for a person who never acts.
        if (k == Kind::Message || k == Kind::Dialog || k == Kind::OpenFile || k == Kind::SaveFile)
            fail(shown + " still open, waiting for the person");
        perform(dialog, next(shown));
    }
    // The view is a local, so it is detached before it goes out of scope.
    dialog.attach(nullptr);
    return dialog.result();
}

// The frame shows, runs its first steps, and the person closes it at once
// (which closes its child windows through their close checks).
void ScriptedUser::runFrame(Window& frame) {
    if (frame.onFirstShow) frame.onFirstShow();
    // The result of `canClose` is not used.
    if (frame.canClose) frame.canClose();
}

void ScriptedUser::openChild(Window& child) {
    children.push_back(&child);
    // The view is deleted by its own close, whether that comes from the destructor or from the
    // program.
    child.view = new ScriptedWindowView(*this, child);
    // Activation runs the window's focus handler before its first-show steps.
    child.view->activate();
    if (child.onFirstShow) child.onFirstShow();
}

bool ScriptedUser::openWithDesktop(const std::string& target) {
    opened.push_back(target);
    return true;
}

} // namespace vardo::test
