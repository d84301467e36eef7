#include "customers/customer_editor.h"

#include "common/dialog.h"
#include "common/error.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/ui.h"
#include "common/validate.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/utilities.h"

namespace vardo {

namespace {

constexpr uint64_t kFreeSpaceNeeded = 8192;

bool filled(const Value& v) { return !trim(asText(v)).empty(); }

Control textField(int id, std::string label, const std::string& text, int width,
                  std::string picture = {}) {
    return {.id = id,
            .kind = ControlKind::Edit,
            .label = std::move(label),
            .value = padRight(text, static_cast<size_t>(width)),
            .picture = std::move(picture),
            .length = width};
}

Control comboField(int id, std::string label, const std::string& text, int width,
                   std::vector<std::string> items) {
    Control c{.id = id, .kind = ControlKind::ComboBox, .label = std::move(label), .value = text,
              .length = width, .items = std::move(items)};
    c.edit.text = text;
    return c;
}

// Places a control at a row and in the left (0) or right (1) column pair.
Control at(Control c, int row, int col, int span = 1) {
    c.row = row;
    c.col = col;
    c.span = span;
    return c;
}

std::string fieldText(Dialog& d, int id) {
    const Control& c = *d.ITEM(id);
    return trimRight(asText(c.value));
}

} // namespace

void buildCustomerDialog(Dialog& d, const Customer& c) {
    d.asksBeforeDiscard = true;
    const int name = d.add(at(textField(101, "Identificativo:", c.RAGSOC, 35), 0, 0, 2));
    d.controls()[name].valid = filled;
    // The name is usually the first line of the business name too.
    d.controls()[name].onLostFocus = [&d] {
        const int first = d.indexOf(102);
        if (!filled(d.controls()[first].value))
            d.setBoundValue(first, padRight(fieldText(d, 101), 35));
    };
    const int descr1 = d.add(at(textField(102, "Ragione sociale:", c.DESCR[0], 35), 1, 0, 2));
    d.controls()[descr1].valid = filled;
    for (int k = 1; k < 5; ++k) d.add(at(textField(102 + k, "", c.DESCR[k], 35), 1 + k, 0, 2));
    d.add(at(textField(107, "Cognome:", c.COGNOMEPF, 20), 6, 0));
    d.add(at(textField(108, "Nome:", c.NOMEPF, 20), 6, 1));
    d.add(at(comboField(109, "Intestazione:", c.INTESTAZ, 20, {"Spett.le", "Egr. Sig."}), 7, 0));
    d.add(at(textField(110, "Indirizzo:", c.INDIRIZZO, 35), 8, 0, 2));
    d.add(at(textField(111, "Località:"_cp, c.LOCALITA, 35), 9, 0));
    d.add(at(textField(112, "Pr.:", c.PROVINCIA, 2, "@!"), 9, 1));
    d.add(at(textField(113, "CAP:", c.CAP, 7), 10, 0));
    const int vat = d.add(at(textField(114, "Partita IVA:", c.PIVA, 11, "99999999999"), 11, 0));
    d.controls()[vat].valid = [](const Value& v) { return !filled(v) || ISIVA(trim(asText(v))); };
    const int code =
        d.add(at(textField(115, "Codice fiscale:", c.CODFISC, 16, "@! AAAAAA99A99A999A"), 11, 1));
    d.controls()[code].valid = [](const Value& v) { return !filled(v) || ISCOD(trim(asText(v))); };
    d.add(at(comboField(116, "Pagamento:", c.PAGAMENTO, 25,
                        {"Rimessa diretta", "15 giorni data fattura", "30 giorni data fattura",
                         "60 giorni data fattura", "90 giorni data fattura",
                         "30/60 giorni data fattura"}),
             12, 0));
    d.add(at({.id = 117, .kind = ControlKind::CheckBox, .label = "R.A.:", .value = c.RITACC}, 12, 1));
    d.add(at({.id = 118,
              .kind = ControlKind::DropDown,
              .label = "Modalità:"_cp,
              .value = c.MODPAG,
              .items = {"Contanti", "Assegno", "Bonifico", "Carta di credito", "RID"}},
             13, 0));
    d.add(at(textField(119, "Codice SDI:", c.CODICESDI, 7), 14, 0));
    d.add(at(textField(120, "P.E.C.:", c.PEC, 60), 15, 0, 2));
    addConfirmCancel(d);
}

Customer customerOf(Dialog& d) {
    Customer c;
    c.RAGSOC = fieldText(d, 101);
    for (int k = 0; k < 5; ++k) c.DESCR[static_cast<size_t>(k)] = fieldText(d, 102 + k);
    c.COGNOMEPF = fieldText(d, 107);
    c.NOMEPF = fieldText(d, 108);
    c.INTESTAZ = fieldText(d, 109);
    c.INDIRIZZO = fieldText(d, 110);
    c.LOCALITA = fieldText(d, 111);
    c.PROVINCIA = fieldText(d, 112);
    c.CAP = fieldText(d, 113);
    c.PIVA = fieldText(d, 114);
    c.CODFISC = fieldText(d, 115);
    c.PAGAMENTO = fieldText(d, 116);
    c.RITACC = asBool(d.ITEM(117)->value);
    c.MODPAG = fieldText(d, 118);
    c.CODICESDI = fieldText(d, 119);
    c.PEC = fieldText(d, 120);
    return c;
}

namespace {

// Writes the customer: a new one as one complete record, so that a failure
// or a kill leaves the archive without it or with all of it, never a blank
// customer; an edited one in place, under its record lock, its old values
// kept when the write fails. A new customer on the file counts as saved even
// when the sync after it fails: confirming the dialog again would add it twice.
bool saveCustomer(bool isNew, const Customer& c) {
    WorkArea& t = db().current();
    bool appended = false;
    const bool saved = guarded([&] {
        if (isNew) {
            t.appendRecord(customerFields(c));
            appended = true;
        } else {
            DBLOCK(true);
            t.recall();
            putCustomer(t, c);
        }
        t.commit();
        t.skip(0);
        t.unlock();
    });
    if (!saved) {
        t.revert();
        t.unlock();
    }
    return saved || appended;
}

} // namespace

void CLIENTE(bool isNew) {
    if (!isNew && db().current().eof()) return;
    Customer entered = isNew ? Customer{} : readCustomer(db().current());
    bool shownBefore = false;
    for (;;) {
        Dialog d("CLIENTE", isNew ? "Aggiungi" : "Modifica");
        buildCustomerDialog(d, entered);
        // Shown again after a failed save: what was typed is still unsaved.
        d.modified = shownBefore;
        if (ui().runDialog(d) != 1) return;
        entered = customerOf(d);
        shownBefore = true;
        if (ISFULL(driveOf(db().current().path()), kFreeSpaceNeeded)) continue;
        if (saveCustomer(isNew, entered)) return;
    }
}

} // namespace vardo
