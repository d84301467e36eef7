#pragma once
// The check before an electronic invoice is written: what the schema and the
// exchange system would refuse in a document, found before the user sends it.
// Each problem says, in Italian, what is wrong and where it is mended.

#include <string>
#include <vector>

#include "einvoice/fatt_xml.h"

namespace vardo {

// Where the person mends a problem.
enum class MendIn { Parameters, Customer, Invoice };

struct DocumentProblem {
    std::string text; // Windows-1252
    MendIn where;
};

// "parametri fattura elettronica", "archivio clienti" or "fattura".
std::string mendPlace(MendIn where);
// The problem as one line: its text and, in brackets, where to mend it.
std::string describe(const DocumentProblem& problem);

// Every problem of the document the object would write (prepares it first).
std::vector<DocumentProblem> checkDocument(TFattXml& document);

} // namespace vardo
