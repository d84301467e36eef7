/*
 * Implements the print job. The constructor asks the user-interface port to open the printer for
 * the job, opens a progress dialog whose cancel sets lCancel, and notes the current work area and
 * record, which the destructor moves back to. Drawing calls reach the recorder only between
 * startPage and endPage, while a recorder is present and before cancelling. EndPrint closes the
 * progress dialog and shows the preview when any page was recorded.
 */
#include "print/printer.h"

#include "common/messages.h"
#include "common/ui.h"
#include "store/engine.h"

namespace vardo {

TPrinter::TPrinter(std::string document, bool noPrint, std::string printer)
    : cDocument(std::move(document)), cModel(std::move(printer)), lNoPrint(noPrint) {
    // The job goes on after the message; with no recorder every drawing call does nothing.
    if (!ui().openPrinter(*this)) POPMSG("Impossibile trovare la stampante " + cModel + ".", MSG_INFO);
    ui().openJobProgress(cDocument, [this] { lCancel = true; });
    progressOpen_ = true;
    WorkArea& area = db().current();
    if (area.used()) {
        nArea = area.number();
        nRec = area.recno();
    }
}

TPrinter::~TPrinter() {
    if (progressOpen_) ui().closeWaitBox();
    // Only an area that was open at the start is restored, and only if it is still open.
    if (nArea) {
        WorkArea& area = db().area(nArea);
        if (area.used()) area.goTo(nRec);
    }
}

void TPrinter::startPage() {
    ui().setPrintPage(nPage);
    // Pumping events lets the cancel button be pressed during a long job.
    ui().pumpEvents();
    if (!pages_ || lCancel) return;
    pages_->startPage();
    pageOpen_ = true;
}

void TPrinter::endPage() {
    if (pageOpen_) pages_->endPage();
    pageOpen_ = false;
    // The page number advances even for pages that were not recorded.
    ++nPage;
}

PageMetrics TPrinter::metrics() const {
    return pages_ ? pages_->metrics() : PageMetrics{};
}

void TPrinter::text(double x, double y, std::string_view text, PrintFont font, TextAlign align) {
    if (drawing()) pages_->text(x, y, text, font, align);
}

void TPrinter::clippedText(double x, double y, const PageRect& box, std::string_view text, PrintFont font) {
    if (drawing()) pages_->clippedText(x, y, box, text, font);
}

void TPrinter::line(double x1, double y1, double x2, double y2) {
    if (drawing()) pages_->line(x1, y1, x2, y2);
}

void TPrinter::bitmap(const std::string& file, const PageRect& box) {
    if (drawing()) pages_->bitmap(file, box);
}

double TPrinter::textWidth(std::string_view text, PrintFont font) {
    return pages_ ? pages_->textWidth(text, font) : 0;
}

void TPrinter::EndPrint() {
    // Cleared so the destructor does not close the dialog a second time.
    if (progressOpen_) ui().closeWaitBox();
    progressOpen_ = false;
    if (pageCount() > 0) ui().showPreview(*this);
}

} // namespace vardo
