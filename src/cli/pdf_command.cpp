#include "cli/pdf_command.h"

#include <charconv>

#include "cli/list_command.h"
#include "common/messages.h"
#include "common/ui.h"
#include "platform/cp1252.h"
#include "print/invoice_jobs.h"
#include "print/invoice_page.h"
#include "print/page_grid.h"
#include "render/picture_pages.h"
#include "store/engine.h"

namespace vardo {

namespace {

int refuse(const std::string& message) {
    POPMSG(message, MSG_INFO);
    return 1;
}

// Moves to the invoice of that number (and year); false after the message when
// there is none, or more than one without a year to choose.
bool findInvoice(int number, int year) {
    WorkArea& t = db().current();
    uint32_t found = 0;
    int matches = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        if (t.number("NUMERO") != number || (year && t.date("DATA").year() != year)) continue;
        if (!matches++) found = t.recno();
    }
    if (matches == 0) {
        refuse("Fattura n. " + std::to_string(number) + " non trovata.");
        return false;
    }
    if (matches > 1) {
        refuse("Più fatture con il numero "_cp + std::to_string(number) + ": indicare l'anno con --anno.");
        return false;
    }
    t.goTo(found);
    return true;
}

} // namespace

int writeInvoicePdf(const PdfRequest& request) {
    const bool all = request.which == "tutte";
    int number = 0;
    if (!all) {
        auto [end, error] = std::from_chars(request.which.data(), request.which.data() + request.which.size(), number);
        if (error != std::errc() || end != request.which.data() + request.which.size() || number <= 0)
            return refuse("Numero di fattura non valido: " + request.which + ".");
    }
    return withInvoiceFile(request.file, request.password, [&] {
        PicturePages pages(a4Paper());
        PageGrid grid(pages);
        std::string title = kAllInvoicesJob;
        if (all) {
            if (printEveryInvoice(grid, request.year) == 0) return refuse("Nessuna fattura da stampare.");
        } else {
            if (!findInvoice(number, request.year)) return 1;
            title = invoiceJobName(db().current());
            STAMPAFAT(grid, false);
        }
        if (!pages.writePdf(request.output, title))
            return refuse("Impossibile scrivere il file " + request.output + ".");
        return 0;
    });
}

} // namespace vardo
