#pragma once
// Exporting the selected invoice as an electronic invoice: the document filled
// from the invoice record, its customer and the parameters of VARDO!.INI,
// checked, written where the person chooses, then the transmission progressive
// advanced and the invoice marked as exported.

#include <optional>
#include <string>
#include <string_view>

#include "customers/archive.h"
#include "einvoice/fatt_xml.h"
#include "params/einvoice_params.h"

namespace vardo {

class WorkArea;

// The payment code of a customer's payment method ("Bonifico..." gives "MP05").
std::string CODIPAG(std::string_view method);

// The document for the current record of an invoice table. `noVat` is the
// invoice file's CFG_ART1; `progressive` the five-character code.
TFattXml einvoiceDocument(WorkArea& invoice, const Customer& customer, const EinvoiceParams& params,
                          bool noVat, const std::string& progressive);

// "IT" + the transmitter's tax code + "_" + the progressive's code + ".xml".
std::string einvoiceFileName(const EinvoiceParams& params, long progressive);

// "Cliente X non presente in archivio.", with the invoice's customer name trimmed.
std::string missingCustomerMessage(const std::string& name);

// Exports (send false) the current invoice of the invoice file (path without
// extension) whose table is current.
void FATTXML(const std::string& file, bool send);

} // namespace vardo
