#pragma once
// The invoice list as the invoice-file window shows it: thirteen columns whose
// cells are formatted from the current record of the current table. The
// command-line tool prints the same cells.

#include <array>
#include <string>

#include "common/window.h"
#include "invoice/amounts.h"
#include "store/record.h"

namespace vardo {

inline constexpr int kInvoiceColumns = 13;
inline constexpr int kPaidColumn = 9;      // "S"
inline constexpr int kExportedColumn = 11; // "XML"

// The cells of the current record; bitmap columns hold "SELECT" or "NOSELECT".
using InvoiceRow = std::array<std::string, kInvoiceColumns>;
InvoiceRow invoiceRow();

// Where an invoice table keeps the fields of its row: looked up once, for a
// pass over many invoices.
struct InvoiceRowFields {
    explicit InvoiceRowFields(const WorkArea& table);
    InvoiceFigureFields figures;
    int number, customer, date, paid, paidOn, paidOnAgain, exported;
};
// The cells of an invoice.
InvoiceRow invoiceRow(const Record& invoice, const InvoiceRowFields& fields);
// The same into `row`, whose cells keep their room from one invoice to the
// next, for a pass over many.
void fillInvoiceRow(const Record& invoice, const InvoiceRowFields& fields, InvoiceRow& row);

struct InvoiceColumnSpec {
    const char* title;
    int width;
    Align align;
    bool bitmap;
};
extern const std::array<InvoiceColumnSpec, kInvoiceColumns> kInvoiceColumnSpecs;

} // namespace vardo
