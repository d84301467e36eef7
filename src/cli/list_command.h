#pragma once
// "vardo-cli elenco": the invoices of an invoice file, one line each, as its
// window lists them.

#include <cstdio>
#include <functional>
#include <string>

namespace vardo {

// Opens the invoice file named on the command line for reading only, shared,
// with nothing written beside it, its invoices in the order of its window, and
// runs `body` on it as the current table. Returns the body's exit code, or 1
// after the message saying why the file could not be read.
int withInvoiceFile(const std::string& path, const std::string& password,
                    const std::function<int()>& body);

// Prints the list to `out`; returns the exit code (0, or 1 after the message).
int listInvoices(const std::string& path, const std::string& password, std::FILE* out);

} // namespace vardo
