#pragma once
// The amounts of an invoice, computed from its lines and rates whenever they are
// needed; no money figure is ever stored.

#include <string>

#include "store/schemas.h"

namespace vardo {

// What the computation reads from an invoice record.
struct InvoiceFigures {
    double quantity[10] = {};   // QUANT01..QUANT10; 0 means no quantity given
    double amount[10] = {};     // IMPOR01..IMPOR10
    double inpsRate = 0;        // ALIQINPS
    double vatRate = 0;         // ALIQIVA
    double withholdingRate = 0; // ALIQRA
    bool withholding = false;   // RITACC not blank
    bool euCustomer = false;    // CEE
    std::string vatNumber;      // PIVA
};

struct InvoiceAmounts {
    double lines = 0;       // B: line total, exact to the cent
    double inps = 0;        // I: INPS surcharge
    double taxable = 0;     // B + I
    double vat = 0;         // V
    double withholding = 0; // R
    double net = 0;         // B + I + V - R
};

// The customer VAT rule: VAT is charged to a customer with an Italian VAT
// number outside the other EU countries.
bool chargesVat(const InvoiceFigures& invoice);
InvoiceAmounts computeAmounts(const InvoiceFigures& invoice);

class WorkArea;
class Record;

// Where an invoice table keeps the fields the amounts read: looked up once,
// for a pass that reads the figures of many invoices.
class InvoiceFigureFields {
public:
    explicit InvoiceFigureFields(const WorkArea& table);
    InvoiceFigures read(const Record& invoice) const;

private:
    int quantity_[10], amount_[10];
    int inpsRate_, vatRate_, withholdingRate_, withholding_, euCustomer_, vatNumber_;
};

// The figures of the current record of an invoice table.
InvoiceFigures invoiceFigures(WorkArea& table);

// The amounts of the current record of the current table: the line total; with
// `withInps` the taxable amount; with `net` the net to pay. The slots, when
// given, receive the VAT and the withholding.
double TOTALE(bool withInps = false, bool net = false, double* vat = nullptr,
              double* withholding = nullptr);

} // namespace vardo
