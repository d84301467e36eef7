#pragma once
// The tables of the program: the invoice table of every invoice file, the
// customer archive and the one-record table NET.

#include "store/dbf.h"
#include "store/index.h"

#include <string>

namespace vardo {

// The byte a one-character flag field (SALDATO, RITACC) holds when set; a
// blank when not.
inline constexpr char kPaidMarker = '\xFB';

// 57 fields; record length 1225, header length 1858.
const Schema& invoiceSchema();
// CLIENTI.DBF: 20 character fields; record length 490, header length 674.
const Schema& customerSchema();
// NET: one character field LOCK of width 1.
const Schema& netSchema();

// The index of an invoice table, by year and number over the live records;
// the one every part of the program builds for it.
inline constexpr const char* kInvoiceKey = "STR( YEAR( FIELD -> data ) ) + STR( FIELD -> numero )";
// Builds it on the current table into the bag (the invoice file's path), or
// into the temporary folder, gone with the table, when asked.
void buildInvoiceIndex(const std::string& bag, bool temporary = false);
// The same index as an order of its own, for a reader that passes over the
// table by itself (OrderEntries) and takes the invoices in its order.
Order invoiceOrder(const Schema& fields);

} // namespace vardo
