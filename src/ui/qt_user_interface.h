#pragma once
// The user-interface port drawn with Qt widgets. It needs a QApplication, made
// by the entry point before it; while it exists it is the program's port.

#include "common/ui.h"

#include <QPointer>
#include <memory>

class QTranslator;
class QWidget;

namespace vardo {

class FrameWindow;
class KeyboardState;
class WaitBox;

class QtUserInterface : public UserInterface {
public:
    QtUserInterface();
    ~QtUserInterface() override;
    QtUserInterface(const QtUserInterface&) = delete;
    QtUserInterface& operator=(const QtUserInterface&) = delete;

    int messageBox(const std::string& text, const std::string& title, int type) override;
    void beep(int hertz, int milliseconds) override;
    void openWaitBox(const std::string& text, const std::string& title) override;
    void setWaitText(const std::string& text) override;
    void openPrintProgress() override;
    void setPrintPage(int page) override;
    void closeWaitBox() override;
    std::optional<std::string> openFileDialog(const FileDialogSpec& request) override;
    std::optional<std::string> saveFileDialog(const FileDialogSpec& request) override;
    int runDialog(Dialog& dialog) override;
    void pumpEvents() override;
    bool openWithDesktop(const std::string& target) override;
    void runFrame(Window& frame) override;
    void openChild(Window& child) override;
    void arrangeChildren(Arrange how) override;
    bool escapeHeld() override;
    // Printing (qt_printing.cpp).
    bool openPrinter(TPrinter& job) override;
    std::vector<std::string> printers() override;
    bool printPages(TPrinter& job, const std::string& printer, const std::vector<int>& pages,
                    const std::function<void()>& beforePage) override;
    bool printerSetup() override;
    void openJobProgress(const std::string& title, std::function<void()> cancel) override;
    void showPreview(TPrinter& job) override;
    bool mailFile(const std::string& path) override;

    // The main frame while runFrame runs; nullptr otherwise.
    FrameWindow* frame() const { return frame_; }

private:
    // The window that owns a new box or dialog: the active one, or the frame.
    QWidget* owner() const;

    std::unique_ptr<KeyboardState> keys_;
    std::unique_ptr<QTranslator> qtTexts_; // Qt's own dialogs and boxes in Italian
    QPointer<WaitBox> wait_;
    FrameWindow* frame_ = nullptr;
    UserInterface* previous_ = nullptr;
};

} // namespace vardo
