#pragma once
// "vardo-cli ricerca" and "vardo-cli totali": the search result and the totals
// per customer of an invoice file, byte for byte the text their dialogs show.

#include <cstdio>
#include <optional>
#include <string>

namespace vardo {

// The search criteria as given on the command line (Windows-1252); a missing
// option sets no condition.
struct SearchOptions {
    std::optional<std::string> from, to, customer, description, paid;
};

// Each prints its report to `out` and returns the exit code (0, or 1 after the message).
int searchInvoices(const std::string& path, const std::string& password, const SearchOptions& options,
                   std::FILE* out);
int invoiceTotals(const std::string& path, const std::string& password, std::FILE* out);

} // namespace vardo
