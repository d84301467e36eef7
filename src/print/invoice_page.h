#pragma once
// The printed invoice: one page per invoice, laid out on the text grid.

namespace vardo {

class PageGrid;

// Draws the invoice of the current record of the current table on a new page
// of the grid. `allInvoices` adds the payment state, as when every invoice of
// the file is printed in one job. Reads CFG_ART1 of the visible settings.
void STAMPAFAT(PageGrid& grid, bool allInvoices);

} // namespace vardo
