#pragma once
// "vardo-cli elenco": the invoices of an invoice file, one line each, as its
// window lists them.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vardo {

// Opens the invoice file named on the command line for reading only, shared,
// with nothing written beside it, and runs `body` on it as the current table:
// with `indexed`, its invoices in the order of its window; without, in the
// order of the file, for a body that orders them itself. Returns the body's
// exit code, or 1 after the message saying why the file could not be read.
int withInvoiceFile(const std::string& path, const std::string& password,
                    const std::function<int()>& body, bool indexed = true);

// The invoice number a command line names; 0 after the message when it is not one.
int invoiceNumberArgument(const std::string& text);
// Moves to the invoice of that number (and year, when not 0); false after the
// message when there is none, or more than one without a year to choose.
bool findInvoice(int number, int year);

// Writes the text to the command's output and flushes it; false, after the
// message, when not all of it could be written (a full disk, a closed pipe):
// a result cut short must not pass for a whole one.
bool writeResult(std::FILE* out, std::string_view text);

// Prints the list to `out`; returns the exit code (0, or 1 after the message).
int listInvoices(const std::string& path, const std::string& password, std::FILE* out);

} // namespace vardo
