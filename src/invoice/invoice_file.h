#pragma once
// The rules of an invoice file, apart from the commands that ask a person about
// it, so that vardo-cli and the commands share them. An invoice file is named
// by its path without extension: its table adds ".DBF", its settings file
// ".CFG" and, while it is open, its index ".NTX".

#include <optional>
#include <string>
#include <string_view>

namespace vardo {

// The name rules: ".DBF" appended when the last component has no extension;
// nullopt when the extension is not exactly "DBF".
std::optional<std::string> tablePathOf(std::string_view path);
inline constexpr const char* kOnlyDbf = "Sono ammessi solo file con estensione DBF.";
// What the commands and vardo-cli say when the checks below refuse a file.
extern const std::string kMissingInvoiceFile; // "Il file specificato non esiste o è incompleto."
extern const std::string kNotAnInvoiceFile;   // "Il file specificato non è di Vardo!."
// True when both files of the invoice file exist (whatever the case of their names).
bool invoiceFileComplete(const std::string& file);
// True when the settings loaded in the caller's scope carry this program's marker.
bool hasProgramMarker();
// Opens the invoice table exclusively in a new work area as its window uses
// it: packed, indexed, on the last invoice. Raises what goes wrong.
void openInvoiceTable(const std::string& file, const std::string& alias);
// Copies both files of an invoice file. Raises what goes wrong, with nothing
// of the copy left behind.
void copyInvoiceFiles(const std::string& source, const std::string& target);
// Removes the files of an invoice file that a failed step left; the index too
// when asked. A file that cannot be removed stays as the failure left it.
void eraseInvoiceFiles(const std::string& file, bool withIndex);

} // namespace vardo
