#pragma once
// The invoice editor: a new invoice, the current one edited, or a new one that
// starts as a copy of the current one, with the customer's address block and
// the file's rates filled in on saving.

#include "common/date.h"
#include "common/dialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vardo {

struct CustomerLists;

// What the person edits of one invoice.
struct InvoiceDraft {
    struct Line {
        double quantity = 0;
        std::string description;
        double amount = 0;
    };
    int number = 0;
    std::string customer;
    bool eu = false;
    Date date;
    double deliveryNumber = 0;
    Date deliveryDate;
    std::string payment;
    bool paid = false;
    bool withholding = false;
    std::array<Line, 10> lines;
    Date firstPayment, secondPayment;
};

// The dialog "FATTURA" showing a draft (its handlers hold on to the dialog, so it
// lives on the heap). `withholdingAlways` is the file's
// CFG_ART1: choosing any customer then ticks the withholding box.
std::unique_ptr<Dialog> invoiceDialog(const InvoiceDraft& draft, const std::string& caption,
                                      const CustomerLists& customers, bool withholdingAlways);
// The draft as the dialog holds it.
InvoiceDraft draftOf(Dialog& dialog);

// The editor on the current record of the current table, which holds the
// invoice file `file` (path without extension): `isNew` for a new invoice,
// with `duplicate` for a copy of the current one, neither for an edit. A new
// invoice is written whole or not at all. The saved invoice stays current.
void FATTURA(bool isNew, const std::string& file, bool duplicate = false);

} // namespace vardo
