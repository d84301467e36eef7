#pragma once
// Invoice numbers and the date order of the invoices of the current table, in
// the order of its index (year of the date, then number).

#include "common/date.h"

namespace vardo {

// The number for a new invoice: the last invoice's number + 1 (1 for an empty
// table), never above 999, the width of the number field. Numbers restart only
// with a new file, and the number of a deleted last invoice is given again.
int PROSNUM();

// True when an invoice dated `date` keeps the invoices in date order: a new one
// not before the last invoice, an edited one (the current record) between its
// neighbours, both inclusive. Otherwise shows "Data fuori sequenza." and gives
// false. The current record stays current.
bool DATA(bool isNew, const Date& date);

} // namespace vardo
