#pragma once
// What the invoice print jobs share, in the program and in vardo-cli.

#include <functional>
#include <string>

namespace vardo {

class PageGrid;
class WorkArea;

// The name of the job that prints the invoice of the current record: "Fattura
// n. 12 del 05-03-2024"; also the title of its preview and of its PDF file.
std::string invoiceJobName(WorkArea& table);
// The name of the job that prints every invoice of a file.
inline const std::string kAllInvoicesJob = "Stampa fatture";

// Draws every invoice of the current table numbered above 0, in the table's
// order, one page each with its payment state; of one year only when `year` is
// not 0. Stops early when `cancelled` says so. Returns the pages drawn.
int printEveryInvoice(PageGrid& grid, int year = 0, const std::function<bool()>& cancelled = {});

} // namespace vardo
