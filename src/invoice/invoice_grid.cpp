/*
 * Formats one invoice record into the thirteen text cells of the list. The column table gives each
 * column's title, width, alignment and whether it shows a bitmap. InvoiceRowFields looks up the
 * field positions once, so fillInvoiceRow can fill the same row buffer for many records in turn.
 * The parameterless invoiceRow looks up the positions on the current table for a single record.
 */
#include "invoice/invoice_grid.h"

#include "common/format.h"
#include "invoice/amounts.h"
#include "store/engine.h"

namespace vardo {

// The thirteenth column has no title and zero width, and fillInvoiceRow leaves its cell empty.
// Bitmap is true only for "S" and "XML", whose cells hold "SELECT" or "NOSELECT".
const std::array<InvoiceColumnSpec, kInvoiceColumns> kInvoiceColumnSpecs = {{
    {"N.", 32, Align::Right, false},
    {"CLIENTE", 198, Align::Left, false},
    {"DATA", 72, Align::Center, false},
    {"TOTALE", 80, Align::Right, false},
    {"INPS", 80, Align::Right, false},
    {"IMPONIBILE", 80, Align::Right, false},
    {"IVA", 80, Align::Right, false},
    {"R.A.", 80, Align::Right, false},
    {"NETTO", 80, Align::Right, false},
    {"S", 16, Align::Center, true},
    {"DATE PAGAMENTO", 140, Align::Left, false},
    {"XML", 34, Align::Center, true},
    {"", 0, Align::Left, false},
}};

InvoiceRowFields::InvoiceRowFields(const WorkArea& t)
    : figures(t),
      number(t.fieldPos("NUMERO")),
      customer(t.fieldPos("CLIENTE")),
      date(t.fieldPos("DATA")),
      paid(t.fieldPos("SALDATO")),
      paidOn(t.fieldPos("DATAPAG")),
      paidOnAgain(t.fieldPos("DATAPAG2")),
      exported(t.fieldPos("XML")) {}

InvoiceRow invoiceRow() {
    const WorkArea& t = db().current();
    return invoiceRow(t.record(), InvoiceRowFields(t));
}

InvoiceRow invoiceRow(const Record& invoice, const InvoiceRowFields& fields) {
    InvoiceRow row;
    fillInvoiceRow(invoice, fields, row);
    return row;
}

void fillInvoiceRow(const Record& t, const InvoiceRowFields& fields, InvoiceRow& row) {
    // Every cell is cleared first, so a cell not written below, such as the last column, never
    // keeps the previous invoice's text, while each string keeps its room.
    for (std::string& cell : row) cell.clear();
    const double number = t.number(fields.number);
    // An invoice numbered 0 shows "P" in place of a number.
    if (number == 0)
        row[0] = "P";
    else
        row[0] = trim(ZSTR(number, 3));
    row[1] = t.stored(fields.customer);
    row[2] = asDate(t.get(fields.date)).listText();
    // One computation gives the figures of every amount column of the row.
    const InvoiceAmounts a = computeAmounts(fields.figures.read(t));
    // Columns 3 to 8 take, in this order, lines, INPS, taxable, VAT, withholding and net, matching
    // TOTALE, INPS, IMPONIBILE, IVA, R.A. and NETTO.
    int column = 3;
    for (double amount : {a.lines, a.inps, a.taxable, a.vat, a.withholding, a.net})
        appendGroupedNumber(row[static_cast<size_t>(column++)], amount, 11, 2, true); // EZSTR(amount, 13)
    auto flag = [](bool on) { return on ? "SELECT" : "NOSELECT"; };
    // Paid only when the stored field is exactly the one-character marker.
    row[kPaidColumn] = flag(t.stored(fields.paid) == std::string_view(&kPaidMarker, 1));
    // Both payment dates share one cell, with three blanks between them.
    std::string& paidOn = row[kPaidColumn + 1]; // "DATE PAGAMENTO"
    paidOn = asDate(t.get(fields.paidOn)).listText();
    paidOn += "   ";
    paidOn += asDate(t.get(fields.paidOnAgain)).listText();
    row[kExportedColumn] = flag(asBool(t.get(fields.exported)));
}

} // namespace vardo
