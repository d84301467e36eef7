#include "invoice/deletion.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/ui.h"
#include "store/engine.h"
#include "store/utilities.h"

namespace vardo {

void ELIMFAT() {
    WorkArea& t = db().current();
    if (t.eof()) {
        shortBeep();
        return;
    }
    if (t.number("NUMERO") > 0 && t.keyPosition() != t.keyCount()) {
        POPMSG("E' possibile cancellare solamente l'ultima fattura.", MSG_INFO);
        return;
    }
    // The grid shows the invoice in question before the question comes.
    ui().pumpEvents();
    guarded([] { DELREC(); });
}

} // namespace vardo
