/*
 * Keeps the run's printer in a slot of the run state, made at high resolution on first use, and
 * lets the set-up dialog replace it with a copy only once the person confirms. paperOf turns a
 * printer's page layout into the paper description jobs lay pages out on, in device pixels and
 * millimetres. Printing by name reuses the run's printer when the name matches, so the paper
 * chosen in the set-up stays, or else a fresh printer on its default paper. Both routes end in the
 * overload that paints every listed page with one painter.
 */
#include "ui/printers.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <memory>

#include "common/run_state.h"
#include "ui/qt_text.h"

namespace vardo {

namespace {

// The run state's slot for the printer; it stays empty until runPrinter is first called.
struct PrinterChoice {
    std::unique_ptr<QPrinter> printer;
};

} // namespace

QPrinter& runPrinter() {
    PrinterChoice& choice = runState().part<PrinterChoice>();
    // Made lazily, so a run that never prints never creates a printer.
    if (!choice.printer) choice.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *choice.printer;
}

bool setUpRunPrinter(QWidget* owner) {
    // The dialog changes the printer it works on as the person picks, so it
    // works on a copy that replaces the run's printer only when confirmed.
    auto chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The copy starts from the current name and layout, so the dialog opens on the choice already
    // made.
    chosen->setPrinterName(runPrinter().printerName());
    chosen->setPageLayout(runPrinter().pageLayout());
    QPrintDialog dialog(chosen.get(), owner);
    dialog.setWindowTitle("Imposta stampante");
    // The printer with its paper and orientation (behind "Proprietà"); pages
    // and copies are chosen when printing.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // Confirming chooses the printer; nothing is printed yet.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText("OK");
    // On cancel the copy is destroyed and the run's printer stays exactly as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    // Replacing the pointer destroys the old printer, so a reference taken from runPrinter before
    // this call must not be used afterwards.
    runState().part<PrinterChoice>().printer = std::move(chosen);
    return true;
}

std::vector<std::string> installedPrinters() {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(fromQt(name));
    return names;
}

PaperLayout paperOf(QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    const QRect paint = layout.paintRectPixels(dpi);
    const QRect full = layout.fullRectPixels(dpi);
    const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
    const QRectF fullMm = layout.fullRect(QPageLayout::Millimeter);
    // The offsets are the printable area's distance from the paper's corner, e.g. a printable area
    // at x 118 on a full rect at x 0 gives 118 pixels of left margin.
    return {{double(paint.width()), double(paint.height()), paintMm.width(), paintMm.height(),
             double(paint.x() - full.x()), double(paint.y() - full.y())},
            fullMm.width(),
            fullMm.height()};
}

bool printRecordedPages(const PicturePages& recording, const std::string& document,
                        const std::string& printerName, const std::vector<int>& pages,
                        const std::function<void()>& beforePage) {
    // An unknown name fails here, before any printer is configured or any page is drawn.
    if (QPrinterInfo::printerInfo(toQt(printerName)).isNull()) return false;
    // The run's printer keeps the paper chosen in the set-up.
    QPrinter other(QPrinter::HighResolution);
    // Any other name gets a fresh printer, so its paper is that printer's default, not the
    // set-up's.
    QPrinter& printer = toQt(printerName) == runPrinter().printerName() ? runPrinter() : other;
    printer.setPrinterName(toQt(printerName));
    printer.setDocName(toQt(document));
    // An empty output file name sends the job to the printer rather than to a file.
    printer.setOutputFileName(QString());
    printer.setCopyCount(1);
    return printRecordedPages(recording, printer, pages, beforePage);
}

bool printRecordedPages(const PicturePages& recording, QPrinter& printer, const std::vector<int>& pages,
                        const std::function<void()>& beforePage) {
    QPainter painter;
    // If the painter cannot start, nothing is printed and false is returned.
    if (!painter.begin(&printer)) return false;
    // Read once: every page is scaled to the same printable rectangle, whose origin is the
    // painter's origin.
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (size_t i = 0; i < pages.size(); ++i) {
        // A new sheet goes only between pages, so three indexes make three sheets; an empty list
        // draws nothing at all.
        if (i > 0) printer.newPage();
        beforePage();
        recording.drawPage(painter, pages[i], QRectF(0, 0, area.width(), area.height()));
    }
    // Whether the job was finished successfully is the function's result.
    return painter.end();
}

} // namespace vardo
