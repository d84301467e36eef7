#pragma once
// The customer editor of the archive window: one customer added or changed in
// the archive table, which is the current table while the window shows.

#include "customers/archive.h"

namespace vardo {

class Dialog;

// Adds a customer (isNew) or edits the current one of the current table; the
// saved customer stays current. Editing with no current customer does nothing.
void CLIENTE(bool isNew);

// The template "CLIENTE" filled with a customer's values, in tab order, with
// its rules and handlers; `dialog` must stay where it is while it runs.
void buildCustomerDialog(Dialog& dialog, const Customer& customer);
// The customer as the dialog's fields hold it.
Customer customerOf(Dialog& dialog);

} // namespace vardo
