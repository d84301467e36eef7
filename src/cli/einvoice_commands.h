#pragma once
// "vardo-cli xml" and "vardo-cli verifica": the electronic invoice of an
// invoice as the export would write it now, and the check before export run on
// every numbered invoice of a file. Nothing is written, marked or advanced.

#include <cstdio>
#include <string>

namespace vardo {

// Prints the document of invoice `number` (of `year` when not 0) to `out`, the
// check's problems to `problems`. Exit code 0, 3 when the check found
// problems, 1 after the message when there is no document to print.
int printEinvoice(const std::string& file, const std::string& password, int number, int year,
                  std::FILE* out, std::FILE* problems);

// One line per problem of every numbered invoice: number/year, the problem and
// where to mend it. Exit code 0 when there is none, 1 otherwise.
int verifyEinvoices(const std::string& file, const std::string& password, std::FILE* out);

} // namespace vardo
