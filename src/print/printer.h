#pragma once
// A print job: its pages are recorded, then shown in the print preview, from
// which the person prints them on any printer, saves them as a PDF file or
// hands the PDF to the mail program, as often as they like. While the pages
// are recorded a progress dialog counts them and can stop the job.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "print/page_recorder.h"

namespace vardo {

class TPrinter : public PrintPage {
public:
    // Opens a job named `document` for `printer` (the current printer when
    // empty). A printer that cannot be found is reported, and the job then
    // draws nothing.
    explicit TPrinter(std::string document, bool noPrint = false, std::string printer = {});
    // End: closes the progress dialog and returns the table to the record that
    // was current when the job began.
    ~TPrinter() override;
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // --- the page, as the layout draws it: nothing once cancelled or without printer
    void startPage() override;
    void endPage() override;
    PageMetrics metrics() const override;
    void text(double x, double y, std::string_view text, PrintFont font, TextAlign align) override;
    void clippedText(double x, double y, const PageRect& box, std::string_view text,
                     PrintFont font) override;
    void line(double x1, double y1, double x2, double y2) override;
    void bitmap(const std::string& file, const PageRect& box) override;
    double textWidth(std::string_view text, PrintFont font) override;

    // Closes the progress dialog and, when a page was recorded, shows the
    // preview until the person closes it.
    void EndPrint();
    // The print dialog of the preview, `shownPage` (from 0) being the page on view.
    void PRINTDIALOG(int shownPage);
    // Writes the recorded pages as a PDF file: saved where the person chooses
    // (`file` none) or as named, then opened on the desktop; or, with `mail`,
    // handed to the mail program. False when nothing was written.
    bool SavePDF(std::optional<std::string> file, bool mail);

    // Given by the user-interface port when the job opens.
    void setPages(std::unique_ptr<PageRecorder> pages) { pages_ = std::move(pages); }
    PageRecorder* pages() const { return pages_.get(); }
    int pageCount() const { return pages_ ? pages_->pageCount() : 0; }

    std::string cDocument; // job name: spooler, preview title, PDF name
    std::string cModel;    // printer name
    int nPage = 1;         // page being drawn, from 1
    bool lNoPrint;         // the preview offers no printing
    bool lCancel = false;  // "&Annulla" was pressed in the progress dialog

private:
    bool drawing() const { return pages_ && !lCancel && pageOpen_; }

    std::unique_ptr<PageRecorder> pages_;
    bool pageOpen_ = false;
    bool progressOpen_ = false;
    int nArea = 0;      // work area current when the job began, and its record
    uint32_t nRec = 0;
};

} // namespace vardo
