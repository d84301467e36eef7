/*
 * Names invoice print jobs and prints every invoice by walking the current work area, leaving each
 * record current while STAMPAFAT draws it.
 */
#include "print/invoice_jobs.h"

#include "common/format.h"
#include "print/invoice_page.h"
#include "print/page_grid.h"
#include "store/engine.h"

namespace vardo {

std::string invoiceJobName(WorkArea& t) {
    std::string date = t.date("DATA").listText();
    // "05/03/2024" becomes "05-03-2024", since the name is also used as a PDF file title.
    for (char& c : date)
        if (c == '/') c = '-';
    return "Fattura n. " + numberText(t.number("NUMERO")) + " del " + date;
}

int printEveryInvoice(PageGrid& grid, int year, const std::function<bool()>& cancelled) {
    WorkArea& t = db().current();
    int pages = 0;
    // STAMPAFAT reads the record current in the same work area, so the cursor decides what is
    // printed; the loop leaves it at the end, or where it was cancelled.
    for (t.goTop(); !t.eof(); t.skip()) {
        if (cancelled && cancelled()) break;
        if (t.number("NUMERO") <= 0 || (year && t.date("DATA").year() != year)) continue;
        STAMPAFAT(grid, true);
        ++pages;
    }
    return pages;
}

} // namespace vardo
