/*
 * Builds electronic invoice documents from an invoice file opened read-only through
 * withInvoiceFile, and runs the check that precedes export on them. Both commands read the
 * e-invoice parameters, the flat-rate regime flag and the current progressive code before building
 * anything. printEinvoice locates one invoice by number and year, writes its document to out and
 * its problems to problems. verifyEinvoices walks every record and writes a single report at the
 * end. Customers are matched by the invoice's CLIENTE text; a missing one stops printEinvoice but
 * becomes one more problem in verifyEinvoices.
 */
#include "cli/einvoice_commands.h"

#include "cli/list_command.h"
#include "common/messages.h"
#include "common/ui.h"
#include "customers/archive.h"
#include "einvoice/check.h"
#include "einvoice/export.h"
#include "invoice/reports.h"
#include "platform/cp1252.h"
#include "store/engine.h"

namespace vardo {

namespace {

// A line of the command's text, in UTF-8.
std::string line(const std::string& cpText) { return cp1252ToUtf8(cpText) + '\n'; }

} // namespace

int printEinvoice(const std::string& file, const std::string& password, int number, int year, std::FILE* out,
                  std::FILE* problems) {
    // The lambda's return value becomes the command's exit code; withInvoiceFile gives 1 on its
    // own when the file cannot be read.
    return withInvoiceFile(file, password, [&] {
        if (!findInvoice(number, year)) return 1;
        WorkArea& invoice = db().current();
        const EinvoiceParams params = readEinvoiceParams();
        std::optional<Customer> customer = customerNamed(invoice.text("CLIENTE"));
        if (!customer) {
            POPMSG(missingCustomerMessage(invoice.text("CLIENTE")), MSG_INFO);
            return 1;
        }
        TFattXml document =
            einvoiceDocument(invoice, *customer, params, flatRateRegime(), progressiveCode(params.progressive));
        // The check runs first, but the document is written even when problems exist; the problems
        // then go to `problems` and turn the exit code into 3.
        const auto found = checkDocument(document);
        if (!writeResult(out, document.document())) return 1;
        for (const auto& p : found) std::fputs(line(describe(p)).c_str(), problems);
        return found.empty() ? 0 : 3;
    });
}

int verifyEinvoices(const std::string& file, const std::string& password, std::FILE* out) {
    return withInvoiceFile(file, password, [&] {
        WorkArea& invoices = db().current();
        const EinvoiceParams params = readEinvoiceParams();
        const std::string progressive = progressiveCode(params.progressive);
        const bool noVat = flatRateRegime();
        // One open of the archive for the whole file; the invoices are reached
        // through their own work area meanwhile.
        CustomerArchive archive(CustomerArchive::Mode::Shared);
        std::string report;
        for (invoices.goTop(); !invoices.eof(); invoices.skip()) {
            // Records whose NUMERO is 0 or less are skipped.
            if (invoices.number("NUMERO") <= 0) continue;
            // The prefix for each problem line: NUMERO 12 gives "12/", then the year of DATA, then
            // ": ".
            const std::string where =
                std::to_string(static_cast<long>(invoices.number("NUMERO"))) + "/" +
                std::to_string(invoices.date("DATA").year()) + ": ";
            std::vector<DocumentProblem> found;
            if (auto customer = archive.findByName(invoices.text("CLIENTE"))) {
                TFattXml document = einvoiceDocument(invoices, *customer, params, noVat, progressive);
                found = checkDocument(document);
            } else {
                // A missing customer is reported as a problem to mend in the customer archive, and
                // the walk goes on to the next invoice.
                found.push_back({missingCustomerMessage(invoices.text("CLIENTE")), MendIn::Customer});
            }
            for (const auto& p : found) report += line(where + describe(p));
        }
        if (!writeResult(out, report)) return 1;
        // The report is written even when empty; empty means no problems and exit 0, anything else
        // exit 1.
        return report.empty() ? 0 : 1;
    });
}

} // namespace vardo
