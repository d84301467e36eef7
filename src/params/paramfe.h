#pragma once
// "Parametri fattura elettronica...": the dialog over the electronic-invoice
// parameters of VARDO!.INI.

#include "common/dialog.h"
#include "params/einvoice_params.h"

namespace vardo {

// The dialog, filled with the parameters (each cut or blank-filled to its field).
Dialog paramfeDialog(const EinvoiceParams& params);
// Shows the dialog; on confirm writes the fifteen keys.
void PARAMFE();

// The seller's tax code: a personal tax code (upper-case letters and digits in
// their places) or, for a firm, its 11-digit VAT number.
bool validSellerTaxCode(const std::string& code);

} // namespace vardo
