/*
 * Computes an invoice's money figures from its ten lines and its rates, and reads those inputs
 * from a record. computeAmounts works on plain InvoiceFigures, InvoiceFigureFields resolves field
 * positions once for repeated reads, and TOTALE chains both for the current record of the current
 * table.
 */
#include "invoice/amounts.h"

#include <cmath>
#include <string>

#include "common/format.h"
#include "common/round.h"
#include "store/engine.h"
#include "store/record.h"

namespace vardo {

bool chargesVat(const InvoiceFigures& invoice) {
    return !invoice.euCustomer && !trim(invoice.vatNumber).empty();
}

InvoiceAmounts computeAmounts(const InvoiceFigures& invoice) {
    InvoiceAmounts a;
    // Amounts have two decimals and quantities none, so the line total is a whole
    // number of cents; summing cents keeps it exact whatever binary values hold.
    long long cents = 0;
    for (int i = 0; i < 10; ++i) {
        // Example: quantity 3 and amount 19.99 give 1999 cents times 3, 5997 cents; a quantity of
        // 0 counts the amount once, and quantities are rounded to whole numbers.
        long long lineCents = std::llround(invoice.amount[i] * 100);
        cents += invoice.quantity[i] == 0 ? lineCents : std::llround(invoice.quantity[i]) * lineCents;
    }
    a.lines = static_cast<double>(cents) / 100;
    // Each amount is rounded to cents before it is added, so VAT and withholding are taken on the
    // rounded taxable amount that includes INPS.
    a.inps = roundCents(a.lines * invoice.inpsRate / 100);
    a.taxable = a.lines + a.inps;
    a.vat = chargesVat(invoice) ? roundCents(a.taxable * invoice.vatRate / 100) : 0;
    a.withholding = invoice.withholding ? roundCents(a.taxable * invoice.withholdingRate / 100) : 0;
    a.net = a.taxable + a.vat - a.withholding;
    return a;
}

InvoiceFigureFields::InvoiceFigureFields(const WorkArea& t)
    : inpsRate_(t.fieldPos("ALIQINPS")),
      vatRate_(t.fieldPos("ALIQIVA")),
      withholdingRate_(t.fieldPos("ALIQRA")),
      withholding_(t.fieldPos("RITACC")),
      euCustomer_(t.fieldPos("CEE")),
      vatNumber_(t.fieldPos("PIVA")) {
    for (int i = 0; i < 10; ++i) {
        // Field suffixes run 01 to 10: i = 8 gives "09", i = 9 gives "10".
        const std::string n = (i < 9 ? "0" : "") + std::to_string(i + 1);
        quantity_[i] = t.fieldPos("QUANT" + n);
        amount_[i] = t.fieldPos("IMPOR" + n);
    }
}

InvoiceFigures InvoiceFigureFields::read(const Record& invoice) const {
    InvoiceFigures f;
    for (int i = 0; i < 10; ++i) {
        f.quantity[i] = invoice.number(quantity_[i]);
        f.amount[i] = invoice.number(amount_[i]);
    }
    f.inpsRate = invoice.number(inpsRate_);
    f.vatRate = invoice.number(vatRate_);
    f.withholdingRate = invoice.number(withholdingRate_);
    // Withholding applies when the stored RITACC text is not blank, whatever character it holds.
    f.withholding = !trim(invoice.stored(withholding_)).empty();
    f.euCustomer = asBool(invoice.get(euCustomer_));
    f.vatNumber = invoice.stored(vatNumber_);
    return f;
}

InvoiceFigures invoiceFigures(WorkArea& t) { return InvoiceFigureFields(t).read(t.record()); }

double TOTALE(bool withInps, bool net, double* vat, double* withholding) {
    InvoiceAmounts a = computeAmounts(invoiceFigures(db().current()));
    if (vat) *vat = a.vat;
    if (withholding) *withholding = a.withholding;
    if (net) return a.net;
    return withInps ? a.taxable : a.lines;
}

} // namespace vardo
