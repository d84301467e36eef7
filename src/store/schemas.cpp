/*
 * Builds the field lists of the invoice, customer and NET tables once each, on first use, and
 * keeps them as function-local statics. The invoice index is either built through ORDBUILD on the
 * current table or made as a standalone Order with the same key text and condition.
 */
#include "store/schemas.h"

#include "store/engine.h"
#include "store/utilities.h"

#include <cstdio>

namespace vardo {

namespace {

constexpr const char* kInvoiceCondition = "!DELETED()";

FieldDesc text(const char* name, int width) {
    return {name, 'C', width, 0};
}
FieldDesc whole(const char* name, int width) {
    return {name, 'N', width, 0};
}

Schema buildInvoiceSchema() {
    Schema s = {whole("NUMERO", 3), text("CLIENTE", 35)};
    for (int i = 1; i <= 5; ++i) s.push_back(text(("DESCR" + std::to_string(i)).c_str(), 35));
    s.insert(s.end(), {text("INTESTAZ", 20),
                       text("INDIRIZZO", 35),
                       text("LOCALITA", 35),
                       text("PROVINCIA", 2),
                       text("CAP", 7),
                       text("PIVA", 11),
                       text("CODFISC", 16),
                       {"CEE", 'L', 1, 0},
                       {"DATA", 'D', 8, 0},
                       whole("NBOLLA", 3),
                       {"DBOLLA", 'D', 8, 0},
                       text("PAGAMENTO", 25),
                       text("SALDATO", 1),
                       {"DATAPAG", 'D', 8, 0},
                       {"DATAPAG2", 'D', 8, 0},
                       text("RITACC", 1)});
    // There are ten invoice lines, each with a quantity QUANTnn, a description DESCRnn and an
    // amount IMPORnn with two decimals. nn runs from 01 to 10, so DESCR01 does not clash with
    // DESCR1.
    for (int line = 1; line <= 10; ++line) {
        // Two digits and the terminating zero fill n exactly.
        char n[3];
        std::snprintf(n, sizeof n, "%02d", line);
        s.push_back(whole((std::string("QUANT") + n).c_str(), 3));
        // The last line has room for a longer closing remark.
        s.push_back(text((std::string("DESCR") + n).c_str(), line == 10 ? 110 : 65));
        s.push_back({std::string("IMPOR") + n, 'N', 9, 2});
    }
    s.insert(s.end(),
             {whole("ALIQIVA", 2), whole("ALIQINPS", 2), whole("ALIQRA", 2), {"XML", 'L', 1, 0}});
    return s;
}

} // namespace

const Schema& invoiceSchema() {
    // Built on the first call only; C++ runs this initialization once, even across threads.
    static const Schema schema = buildInvoiceSchema();
    return schema;
}

const Schema& customerSchema() {
    static const Schema schema = [] {
        Schema s = {text("RAGSOC", 35)};
        for (int i = 1; i <= 5; ++i) s.push_back(text(("DESCR" + std::to_string(i)).c_str(), 35));
        s.insert(s.end(),
                 {text("COGNOMEPF", 20), text("NOMEPF", 20), text("INTESTAZ", 20),
                  text("INDIRIZZO", 35), text("LOCALITA", 35), text("PROVINCIA", 2), text("CAP", 7),
                  text("PIVA", 11), text("CODFISC", 16), text("PAGAMENTO", 25), text("RITACC", 1),
                  text("CODICESDI", 7), text("PEC", 60), text("MODPAG", 20)});
        return s;
    }();
    return schema;
}

const Schema& netSchema() {
    static const Schema schema = {text("LOCK", 1)};
    return schema;
}

void buildInvoiceIndex(const std::string& bag, bool temporary) {
    // The condition is set on the current work area first, as the next build's condition, so the
    // index that ORDBUILD makes leaves deleted records out.
    db().current().setOrderCondition({.text = kInvoiceCondition, .temporary = temporary});
    ORDBUILD(bag, "", kInvoiceKey);
}

Order invoiceOrder(const Schema& fields) {
    // Empty tag and not unique, with the same key and condition texts as the built index.
    return Order("", kInvoiceKey, {}, {.text = kInvoiceCondition}, false, fields);
}

} // namespace vardo
