#pragma once
// The four commands on invoice files: create, open, copy and delete. Every
// refused check shows its message and offers the dialog again; the person
// leaves by cancelling.

#include "invoice/invoice_file.h"

#include <optional>
#include <string>

namespace vardo {

class MainFrame;

void NUOVO(MainFrame& frame);
// Without a path, asks for one; with one (command line, recent files) starts
// from it. A password given is tried before asking.
void APRI(MainFrame& frame, std::optional<std::string> path = std::nullopt, std::string password = {});
void COPIA(MainFrame& frame);
void ELIMINA(MainFrame& frame);

} // namespace vardo
