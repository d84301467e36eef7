#pragma once
// The search and totals commands of an invoice-file window: each reads the
// whole invoice file that is current and shows its report, read-only, in a
// monospaced font so that the columns line up. The table's order and selected
// invoice are the same afterwards.

#include <string>
#include <vector>

#include "common/dialog.h"
#include "invoice/reports.h"

namespace vardo {

// The search criteria dialog "RICERCA" over the customer names it offers.
Dialog searchDialog(std::vector<std::string> customers);
// The criteria a confirmed search dialog holds.
SearchCriteria searchCriteria(Dialog& dialog);

// Asks for the criteria and shows the invoices that meet them. `file` is the
// invoice file's path without extension.
void RICERCA(const std::string& file);
// Shows the invoices that meet the criteria, with their totals.
void RICERCA2(const std::string& file, const SearchCriteria& criteria);
// Shows the totals per customer; a short beep when the table is empty.
void TOTALI(const std::string& file);

} // namespace vardo
