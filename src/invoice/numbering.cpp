/*
 * Finds the next invoice number and checks a date against the neighbouring invoices. Both move the
 * current table's record pointer, and a KeepPosition puts it back when its scope ends.
 */
#include "invoice/numbering.h"

#include "common/messages.h"
#include "common/ui.h"
#include "store/engine.h"

#include <algorithm>
#include <cstdint>

namespace vardo {

namespace {

// With the last invoice at 999, PROSNUM gives min(1000, 999) = 999 again.
constexpr int kHighestNumber = 999;

// Puts the current record back after a look at other records.
class KeepPosition {
public:
    // Captures the current table and its record number. The destructor goes back to that record
    // also when the scope is left by an exception.
    KeepPosition() : table_(db().current()), recno_(table_.recno()) {}
    ~KeepPosition() { table_.goTo(recno_); }
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;
    WorkArea& table() { return table_; }
    uint32_t recno() const { return recno_; }

private:
    WorkArea& table_;
    uint32_t recno_;
};

} // namespace

int PROSNUM() {
    KeepPosition here;
    WorkArea& t = here.table();
    t.goBottom();
    // An invoice numbered 0 sorts last of its year without being the last one issued.
    if (!t.eof() && t.number("NUMERO") == 0) t.skip(-1);
    // Example: a last invoice numbered 41 gives 42, and an empty table gives 0 + 1 = 1.
    const int last = t.eof() ? 0 : static_cast<int>(t.number("NUMERO"));
    return std::min(last + 1, kHighestNumber);
}

bool DATA(bool isNew, const Date& date) {
    Date lower = date, upper = date;
    {
        KeepPosition here;
        WorkArea& t = here.table();
        if (isNew) {
            t.goBottom();
            if (!t.eof()) lower = t.date("DATA");
        } else {
            // When skip(-1) cannot move before the first record, bof or an unchanged record number
            // means there is no predecessor, and the lower bound stays the date itself.
            t.skip(-1);
            if (!t.bof() && t.recno() != here.recno()) lower = t.date("DATA");
            t.goTo(here.recno());
            t.skip(1);
            if (!t.eof()) upper = t.date("DATA");
        }
    }
    // Bounds are inclusive, so a date equal to a neighbour's passes.
    if (lower <= date && date <= upper) return true;
    POPMSG("Data fuori sequenza.", MSG_INFO);
    return false;
}

} // namespace vardo
