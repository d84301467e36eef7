#pragma once
// "vardo-cli pdf": one invoice, or every numbered invoice, of an invoice file
// as a PDF file with the pages the print preview shows.

#include <string>

namespace vardo {

struct PdfRequest {
    std::string file;     // invoice file, with or without ".DBF"
    std::string which;    // an invoice number, or "tutte"
    std::string password;
    int year = 0;         // 0: any year
    std::string output;   // the PDF file to write
};

// Needs a QGuiApplication. Returns the exit code (0, or 1 after the message).
int writeInvoicePdf(const PdfRequest& request);

} // namespace vardo
