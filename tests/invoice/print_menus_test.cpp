// The print commands reached from the menus of the frame and of an invoice-file
// window, as the program wires them.

#include "print/printer.h"
#include "print/recording_page.h"
#include "support/program.h"

#include <gtest/gtest.h>

namespace vardo::test {
namespace {

// The printer chosen in "Imposta stampante..." of either menu prints every
// later job of the run; a set-up cancelled leaves the choice as it was.
TEST(PrintMenus, ThePrinterChosenInTheSetUpPrintsEveryLaterJob) {
    Program p;
    p.createInvoiceFile(p.folder / "FATTURE");
    Program::appendInvoice(12, "ROSSI", "05/03/2024", 100);
    ASSERT_EQ(p.user.children.size(), 1u);
    Window& invoices = *p.user.children.back();
    p.user.printerPages = [] { return std::make_unique<RecordingPage>(); };
    p.user.defaultPrinter = "Predefinita";

    auto printsOn = [&](const std::string& printer) {
        p.user.expectPreview("Fattura n. 12 del 05-03-2024",
                             [printer](TPrinter& job) { EXPECT_EQ(job.cModel, printer); });
        pickMenuItem(invoices, "Stampa fattura");
        p.user.finish();
    };
    printsOn("Predefinita");
    p.user.expectPrinterSetup("Ufficio");
    pickMenuItem(p.frame->window, "Imposta stampante...");
    printsOn("Ufficio");
    printsOn("Ufficio");
    p.user.expectPrinterSetup(std::nullopt);
    pickMenuItem(invoices, "Imposta stampante...");
    printsOn("Ufficio");
    p.user.expectPrinterSetup("Magazzino");
    pickMenuItem(invoices, "Imposta stampante...");
    printsOn("Magazzino");
}

} // namespace
} // namespace vardo::test
