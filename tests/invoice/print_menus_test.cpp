// The print commands reached from the menus of the frame and of an invoice-file
// window, as the program wires them.

#include "print/printer.h"
#include "print/recording_page.h"
#include "support/program.h"

#include <gtest/gtest.h>

namespace vardo::test {
namespace {

void runItem(Window& window, const std::string& text) {
    for (Menu& menu : window.menus)
        for (MenuItem& item : menu.items)
            if (item.text == text) {
                ASSERT_TRUE(item.available()) << text;
                item.action();
                return;
            }
    ADD_FAILURE() << "no menu item " << text;
}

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
        runItem(invoices, "Stampa fattura");
        p.user.finish();
    };
    printsOn("Predefinita");
    p.user.expectPrinterSetup("Ufficio");
    runItem(p.frame->window, "Imposta stampante...");
    printsOn("Ufficio");
    printsOn("Ufficio");
    p.user.expectPrinterSetup(std::nullopt);
    runItem(invoices, "Imposta stampante...");
    printsOn("Ufficio");
    p.user.expectPrinterSetup("Magazzino");
    runItem(invoices, "Imposta stampante...");
    printsOn("Magazzino");
}

} // namespace
} // namespace vardo::test
