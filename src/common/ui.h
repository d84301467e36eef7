#pragma once
// The user-interface port: everything the program needs from a person or a
// desktop. ui/ implements it with Qt widgets; the tests implement it with a
// scripted user. All texts are Windows-1252.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vardo {

class Dialog;
class TPrinter;
struct Window;
enum class Arrange;

// Message box types; the numbers are those the callers pass.
enum MsgType : int {
    MSG_INFO = 1,        // OK, information icon
    MSG_OKCANCEL = 2,    // OK / Cancel, question icon
    MSG_YESNOCANCEL = 3, // Yes / No / Cancel, question icon
    MSG_YESNO = 4,       // Yes / No, question icon
    MSG_YESNO_NO = 5,    // Yes / No with No as default, question icon
    MSG_STOP = 6,        // OK / Cancel, stop icon
};

// Buttons a message box reports.
enum MsgButton : int { BTN_OK = 1, BTN_CANCEL = 2, BTN_YES = 6, BTN_NO = 7 };

struct FileFilter {
    std::string label;   // "File dBase (*.dbf)"
    std::string pattern; // "*.dbf"
};

struct FileDialogSpec {
    std::string title;
    std::vector<FileFilter> filters;
    std::string folder;       // where the dialog opens
    bool fileMustExist = false;
    std::string fileName;     // the name a save dialog proposes
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message box with the buttons and icon of `type`; the text has its
    // line breaks already. Returns the button pressed (MsgButton).
    virtual int messageBox(const std::string& text, const std::string& title, int type) = 0;
    virtual void beep(int hertz, int milliseconds) = 0;

    // The single non-modal wait box. It disables the active window while open.
    virtual void openWaitBox(const std::string& text, const std::string& title) = 0;
    virtual void setWaitText(const std::string& text) = 0;
    // The print-progress variant, with its page counter.
    virtual void openPrintProgress() = 0;
    virtual void setPrintPage(int page) = 0;
    virtual void closeWaitBox() = 0;

    // File dialogs; nullopt when cancelled.
    virtual std::optional<std::string> openFileDialog(const FileDialogSpec& request) = 0;
    virtual std::optional<std::string> saveFileDialog(const FileDialogSpec& request) = 0;

    // Runs a dialog modally until its model ends it; returns the model's result.
    virtual int runDialog(Dialog& dialog) = 0;

    // Lets pending window events be processed (long steps and waits call it).
    virtual void pumpEvents() = 0;

    // Hands a file or an address (mailto:) to the desktop.
    virtual bool openWithDesktop(const std::string& target) = 0;

    // Shows the main frame maximised and runs the event loop until it closes.
    virtual void runFrame(Window& frame) = 0;
    // Shows a child window of the main frame.
    virtual void openChild(Window& child) = 0;
    virtual void arrangeChildren(Arrange how) = 0;
    // True while the person holds the Esc key down.
    virtual bool escapeHeld() = 0;

    // --- printing: the system's printers, the print preview, the mail program.
    // A port without a desktop has none of them.
    // Gives a print job the pages it records on, laid out for its printer
    // (job.cModel; when that is empty the current printer, whose name the job
    // then takes; A4 when the system has no printer at all). False when the
    // printer cannot be found.
    virtual bool openPrinter(TPrinter&) { return false; }
    // The names of the installed printers.
    virtual std::vector<std::string> printers() { return {}; }
    // Prints recorded pages of the job (indexes from 0, in the order given) on
    // a printer as one document named after the job, each page scaled to the
    // printer's printable area; `beforePage` runs before each. False when the
    // printer cannot print.
    virtual bool printPages(TPrinter&, const std::string& /*printer*/, const std::vector<int>& /*pages*/,
                            const std::function<void()>& /*beforePage*/) {
        return false;
    }
    // The system's printer set-up; the printer, paper and orientation chosen
    // hold for every later job of the run. True when confirmed.
    virtual bool printerSetup() { return false; }
    // The progress dialog of a job recording its pages: titled with the job's
    // name, with the page counter of setPrintPage and "&Annulla", which calls
    // `cancel`; closeWaitBox closes it.
    virtual void openJobProgress(const std::string& /*title*/, std::function<void()> /*cancel*/) {}
    // The print preview of the job's recorded pages, until the person closes it.
    virtual void showPreview(TPrinter&) {}
    // Hands a file to the desktop's mail program as the attachment of a new
    // message; false when there is no mail program.
    virtual bool mailFile(const std::string&) { return false; }
};

// The port in use; set once at start-up (or by a test).
UserInterface& ui();
// Installs a port; returns the one it replaces (nullptr when none).
UserInterface* setUserInterface(UserInterface* port);

} // namespace vardo
