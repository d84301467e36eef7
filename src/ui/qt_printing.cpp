// The printing part of the Qt port: printers, print jobs' pages and progress,
// the preview, the printer set-up and the mail program.

#include <algorithm>

#include "common/messages.h"
#include "platform/desktop.h"
#include "print/printer.h"
#include "ui/frame_window.h"
#include "ui/print_preview.h"
#include "ui/printers.h"
#include "ui/qt_text.h"
#include "ui/qt_user_interface.h"
#include "ui/wait_box.h"

namespace vardo {

bool QtUserInterface::openPrinter(TPrinter& job) {
    const std::vector<std::string> names = installedPrinters();
    if (names.empty()) {
        // Without any printer the pages are laid out on A4, so that the
        // preview, the PDF and the mail still work.
        if (!job.cModel.empty()) return false;
        job.setPages(std::make_unique<PicturePages>(a4Paper()));
        return true;
    }
    if (job.cModel.empty()) {
        job.cModel = fromQt(runPrinter().printerName());
        job.setPages(std::make_unique<PicturePages>(paperOf(runPrinter())));
        return true;
    }
    if (std::find(names.begin(), names.end(), job.cModel) == names.end()) return false;
    QPrinter named(QPrinter::HighResolution);
    named.setPrinterName(toQt(job.cModel));
    job.setPages(std::make_unique<PicturePages>(paperOf(named)));
    return true;
}

std::vector<std::string> QtUserInterface::printers() {
    return installedPrinters();
}

bool QtUserInterface::printPages(TPrinter& job, const std::string& printer, const std::vector<int>& pages,
                                 const std::function<void()>& beforePage) {
    auto* recording = dynamic_cast<const PicturePages*>(job.pages());
    return recording && printRecordedPages(*recording, job.cDocument, printer, pages, beforePage);
}

bool QtUserInterface::printerSetup() {
    if (installedPrinters().empty()) {
        POPMSG("Nessuna stampante installata nel sistema.", MSG_INFO);
        return false;
    }
    return setUpRunPrinter(owner());
}

void QtUserInterface::openJobProgress(const std::string& title, std::function<void()> cancel) {
    if (wait_) wait_->finish();
    wait_ = WaitBox::openPrintProgress(toQt(title), std::move(cancel));
}

void QtUserInterface::showPreview(TPrinter& job) {
    if (!dynamic_cast<const PicturePages*>(job.pages())) return;
    PreviewWindow preview(job, frame_ ? frame_->windowTitle() : QString("VARDO!"));
    preview.run();
}

bool QtUserInterface::mailFile(const std::string& path) {
    return os::mailWithDesktop(path);
}

} // namespace vardo
