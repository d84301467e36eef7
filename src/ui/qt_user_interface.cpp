/*
 * Implements the user-interface port with Qt widgets. Constructing it installs Italian Qt texts
 * and font substitutes and registers it as the program's port; destroying it puts the previous
 * port back. Boxes and dialogs open over the window picked by owner(). At most one wait box is
 * held in wait_, and opening another finishes the previous one first. runFrame runs the main frame
 * in its own event loop, and the child-window calls do nothing while no frame is running.
 */
#include "ui/qt_user_interface.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/dialog.h"
#include "common/window.h"
#include "platform/os.h"
#include "ui/dialog_window.h"
#include "ui/file_dialogs.h"
#include "ui/frame_window.h"
#include "ui/keyboard_state.h"
#include "ui/message_box.h"
#include "ui/program_call.h"
#include "ui/qt_text.h"
#include "ui/wait_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace vardo {

namespace {

// The program asks for Windows fonts by name; on other desktops the installed
// metric-compatible or monospaced families stand in for them.
void substituteFonts() {
    // Each pair maps a requested family to an installed one; the substitution is added only when
    // the requested family is missing, so a genuinely installed font always wins.
    const std::pair<const char*, const char*> substitutes[] = {
        {"Arial", "Liberation Sans"},
        {"Consolas", "DejaVu Sans Mono"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& [wanted, installed] : substitutes)
        if (!QFontDatabase::hasFamily(wanted)) QFont::insertSubstitution(wanted, installed);
}

// The program speaks Italian whatever the desktop's language, so do the file
// dialogs and the other boxes Qt draws itself.
std::unique_ptr<QTranslator> italianQtTexts() {
    auto texts = std::make_unique<QTranslator>();
    // If the translation cannot be loaded, no translator is installed and nullptr is kept, so the
    // destructor has nothing to remove.
    if (!texts->load(QLocale(QLocale::Italian, QLocale::Italy), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    QCoreApplication::installTranslator(texts.get());
    return texts;
}

} // namespace

QtUserInterface::QtUserInterface()
    : keys_(std::make_unique<KeyboardState>()), qtTexts_(italianQtTexts()) {
    substituteFonts();
    // The previous port is remembered so that the destructor can restore it.
    previous_ = setUserInterface(this);
}

QtUserInterface::~QtUserInterface() {
    // wait_ is a QPointer, so a box that has already deleted itself reads as null here.
    if (wait_) wait_->finish();
    if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
    setUserInterface(previous_);
}

QWidget* QtUserInterface::owner() const {
    // A modal dialog in progress wins over the active window, so a box opened from a dialog sits
    // above that dialog.
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    // A disabled window (the one under the wait box) would disable its boxes too.
    if (dynamic_cast<WaitBox*>(w) || (w && !w->isEnabled())) w = nullptr;
    // The frame is used only as a fallback while it is enabled; otherwise the result is nullptr
    // and the box opens without an owner.
    if (!w && frame_ && frame_->isEnabled()) w = frame_;
    return w;
}

int QtUserInterface::messageBox(const std::string& text, const std::string& title, int type) {
    return showMessageBox(text, title, type, owner());
}

void QtUserInterface::beep(int, int) {
    QApplication::beep();
}

void QtUserInterface::openWaitBox(const std::string& text, const std::string& title) {
    // Finishing the old box first re-enables its owner before the new box disables whichever
    // window is active now.
    if (wait_) wait_->finish();
    wait_ = WaitBox::openText(toQt(text), toQt(title));
}

void QtUserInterface::setWaitText(const std::string& text) {
    if (wait_) wait_->setText(toQt(text));
}

void QtUserInterface::openPrintProgress() {
    if (wait_) wait_->finish();
    wait_ = WaitBox::openPrintProgress();
}

void QtUserInterface::setPrintPage(int page) {
    if (wait_) wait_->setPage(page);
}

void QtUserInterface::closeWaitBox() {
    if (wait_) wait_->finish();
    // finish closes the box, which then deletes itself; the pointer is cleared here as well.
    wait_ = nullptr;
}

std::optional<std::string> QtUserInterface::openFileDialog(const FileDialogSpec& request) {
    return chooseFile(request, FileDialogKind::Open, owner());
}

std::optional<std::string> QtUserInterface::saveFileDialog(const FileDialogSpec& request) {
    return chooseFile(request, FileDialogKind::Save, owner());
}

int QtUserInterface::runDialog(Dialog& dialog) {
    // A dialog that has already ended returns its result without ever being shown.
    if (dialog.ended()) return dialog.result();
    DialogWindow window(dialog, owner());
    // The model is attached before sync, and detached after the window closes, so it never refers
    // to a view that has been destroyed.
    dialog.attach(window.view());
    window.sync();
    // The window runs modally only if the dialog has not already ended by this point.
    if (!dialog.ended()) window.exec();
    dialog.attach(nullptr);
    return dialog.result();
}

void QtUserInterface::pumpEvents() {
    QCoreApplication::processEvents();
}

bool QtUserInterface::openWithDesktop(const std::string& target) {
    return os::openWithDesktop(target);
}

void QtUserInterface::runFrame(Window& model) {
    FrameWindow frame(model);
    frame_ = &frame;
    QEventLoop loop;
    // Closing the frame quits this loop, which is what lets runFrame return.
    frame.onClosed([&loop] { loop.quit(); });
    // Without a window manager "maximised" means nothing: the frame takes the
    // screen's working area itself first.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();
    // Pumping events lets the frame appear on screen before onFirstShow runs.
    QCoreApplication::processEvents();
    if (model.onFirstShow) callProgram(model.onFirstShow);
    // onFirstShow may already have closed the frame; a quit issued before exec would be ignored,
    // so entering the loop then would never return.
    if (!frame.closed()) {
        frame.syncMenus();
        loop.exec();
    }
    // The frame lives on this stack frame, so the pointer must be cleared before it is destroyed.
    frame_ = nullptr;
}

void QtUserInterface::openChild(Window& child) {
    if (frame_) frame_->openChild(child);
}

void QtUserInterface::arrangeChildren(Arrange how) {
    if (frame_) frame_->arrange(how);
}

bool QtUserInterface::escapeHeld() {
    return keys_->escapeHeld();
}

} // namespace vardo
