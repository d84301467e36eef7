#pragma once
// The print commands of the menus: the invoice on view, every invoice of the
// file, the printer set-up.

#include <string>

namespace vardo {

// Prints the invoice of the current record of the invoice file `file` (path
// without extension) into the preview.
void STAMPA(const std::string& file);
// Prints every invoice of the file numbered above 0, in the order of its
// window's list, with its payment state, into one preview.
void STAMPATUTTE(const std::string& file);
// The system's printer set-up; true when the person confirmed a printer.
bool PSETUP();

} // namespace vardo
