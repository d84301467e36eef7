#pragma once
// The billing parameters: the rates new invoices receive. The global defaults
// live in VARDO!.CFG of the working folder, each invoice file's own rates in
// its settings file.

#include <string>

namespace vardo {

class Dialog;

// Edits the rates of an invoice file (its path without extension) or, with no
// path, the global defaults, and saves them on confirmation. The file's other
// variables (the flat-rate flag, the marker, the password) are written back as
// they were read.
void PARAMETRI(const std::string& file = {});

// The template "PARAMETRI" with the three rates.
void buildParametersDialog(Dialog& dialog, double vat, double inps, double withholding);

} // namespace vardo
