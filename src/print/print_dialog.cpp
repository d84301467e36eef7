// The print dialog of the preview: which printer, which pages, how many copies.

#include <algorithm>

#include "common/dialog.h"
#include "common/messages.h"
#include "common/ui.h"
#include "print/printer.h"

namespace vardo {

namespace {

// The range radio's values, in the order of its items, the first being 1.
enum Range { ALL = 1, SHOWN = 2, SELECTION = 3 };

int whole(const Value& v) {
    // Dialog values are numbers; any fraction is dropped.
    return static_cast<int>(asNumber(v));
}

// The controls' rules refer to the dialog, which therefore stays where it is built.
void addPrintControls(Dialog& d, const TPrinter& job, const std::vector<std::string>& printers) {
    const int pages = job.pageCount();
    std::vector<std::string> names = printers;
    std::sort(names.begin(), names.end());
    // An empty first entry, which the list's rule refuses, so an empty cModel needs a printer
    // chosen before confirming.
    names.insert(names.begin(), std::string());
    d.add({.id = 101, .kind = ControlKind::DropDown, .label = "Stampante", .value = job.cModel,
           .items = names, .valid = [](const Value& v) { return !asText(v).empty(); }});
    d.add({.id = 102, .kind = ControlKind::Radio, .value = double(ALL),
           .items = {"Tutte", "Pagina corrente", "Selezione"}});
    // Reads the radio's live value through the dialog, so the page edits are enabled only while
    // "Selezione" is chosen.
    auto selection = [&d] { return whole(d.ITEM(102)->value) == SELECTION; };
    auto onAPage = [pages](int page) { return page >= 1 && page <= pages; };
    d.add({.id = 105, .kind = ControlKind::Edit, .label = "da", .value = 1.0, .picture = "999",
           .valid = [onAPage](const Value& v) { return onAPage(whole(v)); }, .when = selection});
    d.add({.id = 106, .kind = ControlKind::Edit, .label = "a", .value = double(pages), .picture = "999",
           .valid = [&d, onAPage](const Value& v) {
               // The last page must be a page of the job and not before the first.
               return onAPage(whole(v)) && whole(v) >= whole(d.ITEM(105)->value);
           },
           .when = selection});
    d.add({.id = 107, .kind = ControlKind::Edit, .label = "Copie:", .value = 1.0, .picture = "999"});
    addConfirmCancel(d);
}

} // namespace

void TPrinter::PRINTDIALOG(int shownPage) {
    const std::vector<std::string> printers = ui().printers();
    if (printers.empty()) {
        POPMSG("Nessuna stampante installata nel sistema.", MSG_INFO);
        return;
    }
    Dialog d("PRINT", "Stampa");
    d.ownerOffset = {{.right = 50, .down = 50}};
    addPrintControls(d, *this, printers);
    if (ui().runDialog(d) != 1) return;

    // Page indexes count from 0; the dialog's page numbers count from 1.
    int first = 0, last = pageCount() - 1;
    switch (whole(d.ITEM(102)->value)) {
    case SHOWN: first = last = shownPage; break;
    case SELECTION:
        // Example: "da" 2 and "a" 3 give indexes 1 and 2.
        first = whole(d.ITEM(105)->value) - 1;
        last = whole(d.ITEM(106)->value) - 1;
        break;
    default: break;
    }
    // Copies are collated: the whole range once per copy.
    std::vector<int> order;
    // Example: indexes 1 to 2 and 2 copies give the order 1, 2, 1, 2; a copy count below 1 still
    // prints once.
    for (int copy = 0; copy < std::max(1, whole(d.ITEM(107)->value)); ++copy)
        for (int page = first; page <= last; ++page) order.push_back(page);

    const std::string printer = asText(d.ITEM(101)->value);
    POPMSG({.print = true});
    // The progress message moves on to the next page each time the port reports one printed.
    const bool printed = ui().printPages(*this, printer, order, [] { POPMSG({.nextPage = true}); });
    POPMSG();
    // Any failure of printPages is reported as a printer that cannot be found.
    if (!printed) POPMSG("Impossibile trovare la stampante " + printer + ".", MSG_INFO);
}

} // namespace vardo
