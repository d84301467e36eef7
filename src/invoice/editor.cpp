/*
 * Edits or creates one invoice record through a dialog. FATTURA loads the customer lists and the
 * file's rates, fills an InvoiceDraft from the current record (or a copy of it, or a blank with
 * the next number), and loops: invoiceDialog builds the dialog from the draft, draftOf reads it
 * back, and save writes it. Any failed check or save rebuilds the dialog from the last typed
 * draft, so nothing typed is lost until the person cancels or a save succeeds.
 */
#include "invoice/editor.h"

#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "customers/archive.h"
#include "invoice/numbering.h"
#include "store/engine.h"
#include "store/schemas.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

namespace vardo {

namespace {

constexpr int kLines = 10;
constexpr int kCustomerId = 101, kDateId = 103, kPaymentId = 106, kPaidId = 107,
              kWithholdingId = 108;
constexpr int kFirstLineId = 109, kFirstPaymentId = 139, kSecondPaymentId = 140;
constexpr int kPaymentWidth = 25;
constexpr const char* kQuantityPicture = "@Z 999";
constexpr const char* kAmountPicture = "@EZ 999,999.99";

const std::vector<std::string> kPaymentTerms = {"",
                                                "Rimessa diretta",
                                                "15 giorni data fattura",
                                                "30 giorni data fattura",
                                                "60 giorni data fattura",
                                                "90 giorni data fattura",
                                                "30/60 giorni data fattura"};

// The ids of line n (0-based): quantity, description, amount.
int quantityId(int n) {
    return kFirstLineId + 3 * n;
}
int descriptionId(int n) {
    return kFirstLineId + 3 * n + 1;
}
int amountId(int n) {
    return kFirstLineId + 3 * n + 2;
}

std::string lineField(const char* prefix, int n) {
    char name[12];
    // ("QUANT", 0) gives "QUANT01" and ("IMPOR", 9) gives "IMPOR10"; the buffer fits a five-letter
    // prefix, two digits and the terminator.
    std::snprintf(name, sizeof name, "%s%02d", prefix, n + 1);
    return name;
}
// The last line has room for a longer closing remark.
int descriptionWidth(int n) {
    return n == kLines - 1 ? 110 : 65;
}

std::string flagText(bool on) {
    // A set flag is stored as the single kPaidMarker character and a clear one as a blank; isFlag
    // compares the whole field text with that marker.
    return std::string(1, on ? kPaidMarker : ' ');
}
bool isFlag(WorkArea& t, const char* field) {
    return t.text(field) == flagText(true);
}

// The file's rates and the rule that every customer pays withholding.
struct FileRates {
    double vat = 0, inps = 0, withholding = 0;
    bool withholdingAlways = false;
};

// A file written before a rate existed has none: it bills that rate at zero
// rather than stopping the program.
Value settingOr(const char* name, Value fallback) {
    return settingExists(name) ? setting(name) : fallback;
}

FileRates loadedRates() {
    // The values follow the order of FileRates: VAT, INPS, withholding, then the
    // always-withholding rule.
    return {asNumber(settingOr("CFG_IVA", 0.0)), asNumber(settingOr("CFG_INPS", 0.0)),
            asNumber(settingOr("CFG_RA", 0.0)), asBool(settingOr("CFG_ART1", false))};
}

InvoiceDraft draftOfRecord(WorkArea& t) {
    InvoiceDraft d;
    // Customer and payment lose their trailing blanks; descriptions are kept as stored.
    d.number = static_cast<int>(t.number("NUMERO"));
    d.customer = trimRight(t.text("CLIENTE"));
    d.eu = t.logical("CEE");
    d.date = t.date("DATA");
    d.deliveryNumber = t.number("NBOLLA");
    d.deliveryDate = t.date("DBOLLA");
    d.payment = trimRight(t.text("PAGAMENTO"));
    d.paid = isFlag(t, "SALDATO");
    d.withholding = isFlag(t, "RITACC");
    for (int n = 0; n < kLines; ++n) {
        InvoiceDraft::Line& line = d.lines[static_cast<size_t>(n)];
        line.quantity = t.number(lineField("QUANT", n));
        line.description = t.text(lineField("DESCR", n));
        line.amount = t.number(lineField("IMPOR", n));
    }
    d.firstPayment = t.date("DATAPAG");
    d.secondPayment = t.date("DATAPAG2");
    return d;
}

// A copy keeps the customer, its terms and withholding, and the lines; it is
// a new invoice of today, unpaid and without delivery note.
InvoiceDraft duplicateOf(WorkArea& t) {
    InvoiceDraft copy = draftOfRecord(t);
    // The number is left as read; FATTURA replaces it with the next one.
    copy.date = Date::today();
    copy.deliveryNumber = 0;
    copy.deliveryDate = Date();
    copy.paid = false;
    copy.firstPayment = copy.secondPayment = Date();
    return copy;
}

// The flags go through flagText, so a saved record reads back the same through isFlag.
FieldValues recordValues(const InvoiceDraft& d) {
    FieldValues v = {{"NUMERO", static_cast<double>(d.number)},
                     {"CLIENTE", d.customer},
                     {"CEE", d.eu},
                     {"DATA", d.date},
                     {"NBOLLA", d.deliveryNumber},
                     {"DBOLLA", d.deliveryDate},
                     {"PAGAMENTO", d.payment},
                     {"SALDATO", flagText(d.paid)},
                     {"RITACC", flagText(d.withholding)}};
    for (int n = 0; n < kLines; ++n) {
        const InvoiceDraft::Line& line = d.lines[static_cast<size_t>(n)];
        v.emplace_back(lineField("QUANT", n), line.quantity);
        v.emplace_back(lineField("DESCR", n), line.description);
        v.emplace_back(lineField("IMPOR", n), line.amount);
    }
    v.emplace_back("DATAPAG", d.firstPayment);
    v.emplace_back("DATAPAG2", d.secondPayment);
    return v;
}

// The twelve address fields an invoice copies from its customer; a customer
// that is not in the archive gives them blank.
FieldValues addressOf(const std::optional<Customer>& found) {
    // A customer that is not found gives a default Customer, so the twelve fields are written
    // blank rather than left as they were.
    const Customer c = found.value_or(Customer{});
    return {{"DESCR1", c.DESCR[0]},     {"DESCR2", c.DESCR[1]},
            {"DESCR3", c.DESCR[2]},     {"DESCR4", c.DESCR[3]},
            {"DESCR5", c.DESCR[4]},     {"INTESTAZ", c.INTESTAZ},
            {"INDIRIZZO", c.INDIRIZZO}, {"LOCALITA", c.LOCALITA},
            {"PROVINCIA", c.PROVINCIA}, {"CAP", c.CAP},
            {"PIVA", c.PIVA},           {"CODFISC", c.CODFISC}};
}

bool differs(WorkArea& t, const FieldValues& values) {
    return std::any_of(values.begin(), values.end(), [&t](const auto& field) {
        // Right-trimmed field text is compared with the new value's text, so trailing blanks alone
        // never count as a change.
        return trimRight(t.text(field.first)) != asText(field.second);
    });
}

FieldValues ratesOf(const FileRates& r) {
    return {{"ALIQIVA", r.vat}, {"ALIQINPS", r.inps}, {"ALIQRA", r.withholding}};
}

bool ratesDiffer(WorkArea& t, const FieldValues& rates) {
    return std::any_of(rates.begin(), rates.end(), [&t](const auto& field) {
        // Rates are compared as numbers, not as text.
        return t.number(field.first) != asNumber(field.second);
    });
}

void append(FieldValues& to, const FieldValues& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Writes the draft: a new invoice as one complete record, an edited one in
// place, after the two questions of an edit. False, with the message shown,
// when the customer archive could not be read or the invoice not written:
// the dialog comes back with what was typed, and the invoice on the file
// keeps its old values until a save succeeds. A new invoice that is on the
// file counts as saved even when what follows fails (the sync): confirming
// the dialog again would save it a second time.
bool save(bool isNew, const InvoiceDraft& draft, const FileRates& rates) {
    std::optional<Customer> customer;
    // The customer is looked up by prefix in the archive opened shared; when that fails the save
    // stops before any field changes.
    if (!guarded([&] {
            CustomerArchive archive(CustomerArchive::Mode::Shared);
            customer = archive.findByPrefix(draft.customer);
        }))
        return false;

    WorkArea& t = db().current();
    FieldValues values = recordValues(draft);
    const FieldValues address = addressOf(customer);
    const FieldValues fileRates = ratesOf(rates);
    // A new invoice always takes the customer's address and the file's rates; an edit takes each
    // only when it differs from the record and the person agrees, the address being asked first.
    if (isNew || (differs(t, address) && POPMSG("Aggiorno i dati del cliente?", MSG_OKCANCEL)))
        append(values, address);
    if (isNew || (ratesDiffer(t, fileRates) && POPMSG("Aggiorno le aliquote?", MSG_OKCANCEL)))
        append(values, fileRates);

    bool appended = false;
    const bool saved = guarded([&] {
        if (isNew) {
            t.appendRecord(values);
            // Set right after the append, so a later failure of commit or skip still reports the
            // new invoice as saved.
            appended = true;
        } else {
            for (const auto& [field, value] : values) t.put(field, value);
        }
        t.commit();
        t.skip(0);
    });
    // Only an edit is rolled back, so the record keeps its old values for the next attempt.
    if (!saved && !isNew) t.revert();
    return saved || appended;
}

std::string captionOf(bool isNew, int number) {
    // Example: a new invoice numbered 12 gets the caption "Nuova [Fattura n. 12]".
    return std::string(isNew ? "Nuova" : "Modifica") + " [Fattura n. " + std::to_string(number) +
           "]";
}

} // namespace

std::unique_ptr<Dialog> invoiceDialog(const InvoiceDraft& draft, const std::string& caption,
                                      const CustomerLists& customers, bool withholdingAlways) {
    auto dialog = std::make_unique<Dialog>("FATTURA", caption);
    Dialog* d = dialog.get();
    d->asksBeforeDiscard = true;

    // Picking a customer fills the payment terms and the withholding box from the same position in
    // the customer lists, copied into the lambda so it outlives this call. It relies on payments
    // and withholding holding one entry per name, in the same order; a name not in the list
    // changes nothing.
    auto chosenCustomer = [d, payments = customers.payments, withholding = customers.withholding,
                           withholdingAlways] {
        const Control& list = *d->ITEM(kCustomerId);
        auto at = std::find(list.items.begin(), list.items.end(), asText(list.value));
        if (at == list.items.end()) return;
        const auto k = static_cast<size_t>(at - list.items.begin());
        d->setBoundValue(d->indexOf(kPaymentId), payments[k]);
        // With the always-withholding rule the box is checked for every customer.
        d->setBoundValue(d->indexOf(kWithholdingId), withholdingAlways || withholding[k]);
        REFRESHALL(*d);
    };
    d->add({.id = kCustomerId,
            .kind = ControlKind::DropDown,
            .label = "Cliente:",
            .value = draft.customer,
            .items = customers.names,
            .valid =
                [d](const Value& v) {
                    // A customer is valid only when non-empty and exactly one of the listed names.
                    const auto& items = d->ITEM(kCustomerId)->items;
                    return !asText(v).empty() &&
                           std::find(items.begin(), items.end(), asText(v)) != items.end();
                },
            .onChange = chosenCustomer,
            .row = 0,
            .col = 0,
            .span = 2});
    d->add({.id = 102,
            .kind = ControlKind::CheckBox,
            .label = "CEE:",
            .value = draft.eu,
            .row = 0,
            .col = 2});
    d->add({.id = kDateId,
            .kind = ControlKind::Edit,
            .label = "Data:",
            .value = draft.date,
            .valid = [](const Value& v) { return !asDate(v).empty(); },
            .row = 1,
            .col = 0});
    d->add({.id = 104,
            .kind = ControlKind::Edit,
            .label = "DDT n.:",
            .value = draft.deliveryNumber,
            .picture = kQuantityPicture,
            .rightAlign = true,
            .row = 1,
            .col = 1});
    d->add({.id = 105,
            .kind = ControlKind::Edit,
            .label = "del:",
            .value = draft.deliveryDate,
            .row = 1,
            .col = 2});
    // A combo box, so terms outside the list may be typed; draftOf cuts the text to kPaymentWidth
    // characters.
    d->add({.id = kPaymentId,
            .kind = ControlKind::ComboBox,
            .label = "Pagamento:",
            .value = draft.payment,
            .length = kPaymentWidth,
            .items = kPaymentTerms,
            .row = 2,
            .col = 0,
            .span = 2});
    d->add({.id = kPaidId,
            .kind = ControlKind::CheckBox,
            .label = "Saldato:",
            .value = draft.paid,
            .onChange =
                [d] {
                    // Only the first payment date follows the box; the second is the person's.
                    const bool paid = asBool(d->ITEM(kPaidId)->value);
                    // Checking the box sets the first payment date to today; unchecking it clears
                    // that date.
                    d->setBoundValue(d->indexOf(kFirstPaymentId), paid ? Date::today() : Date());
                    REFRESHALL(*d);
                },
            .row = 2,
            .col = 2});
    d->add({.id = kWithholdingId,
            .kind = ControlKind::CheckBox,
            .label = "R.A.:",
            .value = draft.withholding,
            .row = 2,
            .col = 3});
    // The lines are a table of their own: a heading over each column, then one
    // row per line, so that Tab leads through them row by row.
    d->add({.kind = ControlKind::GroupBox});
    const char* const headings[] = {"Qta:", "Descrizione:", "Importo:"};
    // The description spans columns 1 and 2, so the amount column starts at 3.
    const int columns[] = {0, 1, 3};
    for (int k = 0; k < 3; ++k)
        d->add({.kind = ControlKind::Label, .label = headings[k], .row = 0, .col = columns[k]});
    for (int n = 0; n < kLines; ++n) {
        const InvoiceDraft::Line& line = draft.lines[static_cast<size_t>(n)];
        const int row = 1 + n;
        d->add({.id = quantityId(n),
                .kind = ControlKind::Edit,
                .value = line.quantity,
                .picture = kQuantityPicture,
                .rightAlign = true,
                .row = row,
                .col = columns[0]});
        d->add({.id = descriptionId(n),
                .kind = ControlKind::Edit,
                .value = line.description,
                .length = descriptionWidth(n),
                .row = row,
                .col = columns[1],
                .span = 2});
        d->add({.id = amountId(n),
                .kind = ControlKind::Edit,
                .value = line.amount,
                .picture = kAmountPicture,
                .rightAlign = true,
                .row = row,
                .col = columns[2]});
    }
    d->add({.kind = ControlKind::GroupBox});
    d->add({.id = kFirstPaymentId,
            .kind = ControlKind::Edit,
            .label = "Date di pagamento:",
            .value = draft.firstPayment,
            .row = 0,
            .col = 0});
    d->add({.id = kSecondPaymentId,
            .kind = ControlKind::Edit,
            .value = draft.secondPayment,
            .row = 0,
            .col = 1});
    addConfirmCancel(*d);
    return dialog;
}

InvoiceDraft draftOf(Dialog& d) {
    // Reads the controls by id; the invoice number has no control, and FATTURA restores it.
    auto value = [&d](int id) -> const Value& { return d.ITEM(id)->value; };
    InvoiceDraft draft;
    draft.customer = asText(value(kCustomerId));
    draft.eu = asBool(value(102));
    draft.date = asDate(value(kDateId));
    draft.deliveryNumber = asNumber(value(104));
    draft.deliveryDate = asDate(value(105));
    draft.payment = asText(value(kPaymentId)).substr(0, kPaymentWidth);
    draft.paid = asBool(value(kPaidId));
    draft.withholding = asBool(value(kWithholdingId));
    for (int n = 0; n < kLines; ++n) {
        InvoiceDraft::Line& line = draft.lines[static_cast<size_t>(n)];
        line.quantity = asNumber(value(quantityId(n)));
        line.description = asText(value(descriptionId(n)));
        line.amount = asNumber(value(amountId(n)));
    }
    draft.firstPayment = asDate(value(kFirstPaymentId));
    draft.secondPayment = asDate(value(kSecondPaymentId));
    return draft;
}

void FATTURA(bool isNew, const std::string& file, bool duplicate) {
    const CustomerLists customers = ACLIENTI();
    SettingsScope scope;
    FileRates rates;
    // The rates come from the file's .CFG settings loaded in this scope; when loading fails the
    // editor does not open.
    if (!guarded([&] {
            scope.load(file + ".CFG");
            rates = loadedRates();
        }))
        return;
    if (!ISREADY(driveOf(file))) return;

    WorkArea& t = db().current();
    // Editing needs a current record; with none the function returns without a dialog.
    if (!isNew && t.eof()) return;
    InvoiceDraft draft;
    if (!isNew) {
        draft = draftOfRecord(t);
    } else {
        // A duplicate copies the current invoice when there is one, otherwise the draft stays
        // blank; either way it takes the next number and today's date.
        if (duplicate && !t.eof()) draft = duplicateOf(t);
        draft.number = PROSNUM();
        draft.date = Date::today();
    }

    const std::string caption = captionOf(isNew, draft.number);
    bool modified = false;
    for (;;) {
        // The dialog is rebuilt each round from the latest draft, and its modified flag is carried
        // over, so a retry still asks before discarding what was typed.
        std::unique_ptr<Dialog> dialog =
            invoiceDialog(draft, caption, customers, rates.withholdingAlways);
        dialog->modified = modified;
        // Any result other than 1 (confirm) leaves without saving.
        if (ui().runDialog(*dialog) != 1) return;
        const int number = draft.number;
        // draftOf sets no number, so the number fixed before the loop is put back.
        draft = draftOf(*dialog);
        draft.number = number;
        modified = dialog->modified;
        // When ISFULL holds for the file's drive, DATA returns false for the date, or the save
        // fails, the dialog comes back; only a successful save ends the loop.
        if (ISFULL(driveOf(file))) continue;
        if (!DATA(isNew, draft.date)) continue;
        if (save(isNew, draft, rates)) return;
    }
}

} // namespace vardo
