/*
 * Draws one invoice, or every numbered invoice, onto A4 PicturePages through a PageGrid, then
 * writes those pages as a PDF. The file is opened read-only through withInvoiceFile. The invoice
 * number is validated before the file is opened.
 */
#include "cli/pdf_command.h"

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

} // namespace

int writeInvoicePdf(const PdfRequest& request) {
    const bool all = request.which == "tutte";
    int number = 0;
    if (!all) {
        // A bad number gives exit code 1 after its message, without opening the file.
        number = invoiceNumberArgument(request.which);
        if (number == 0) return 1;
    }
    return withInvoiceFile(request.file, request.password, [&] {
        PicturePages pages(a4Paper());
        PageGrid grid(pages);
        std::string title = kAllInvoicesJob;
        if (all) {
            // printEveryInvoice returns how many invoices it drew; zero means there is nothing to
            // write.
            if (printEveryInvoice(grid, request.year) == 0) return refuse("Nessuna fattura da stampare.");
        } else {
            if (!findInvoice(number, request.year)) return 1;
            // findInvoice left the invoice current, so both the title and STAMPAFAT read it.
            title = invoiceJobName(db().current());
            STAMPAFAT(grid, false);
        }
        // The title is the job name for one invoice, or kAllInvoicesJob for all of them.
        if (!pages.writePdf(request.output, title))
            return refuse(cannotWriteFile(request.output));
        return 0;
    });
}

} // namespace vardo
