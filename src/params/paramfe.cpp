/*
 * Builds and runs the electronic-invoice parameter dialog. paramfeDialog adds one edit control per
 * key, with ids from kFirstId upward in kEinvoiceKeys order. Each control takes its label, picture
 * and check from looks() at the same index. A "PEC" group box with no id goes in before the SMTP
 * server field, so the ids stay 101 + index. On confirmation PARAMFE reads each control's text
 * back by that id and writes all the keys.
 */
#include "params/paramfe.h"

#include "common/format.h"
#include "common/ui.h"
#include "common/validate.h"
#include "platform/cp1252.h"

#include <algorithm>

namespace vardo {

namespace {

struct FieldLook {
    const char* label;
    const char* picture;
    std::function<bool(const Value&)> valid;
};

// A blank field passes; only a non-blank trimmed text is given to the check.
bool emptyOr(const Value& v, bool (*check)(std::string_view)) {
    std::string text = trim(asText(v));
    return text.empty() || check(text);
}

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Letters at positions 1 to 6, 9, 12 and 16, digits at the others.
bool personalPattern(const std::string& code) {
    if (code.size() != 16) return false;
    for (size_t i = 0; i < 16; ++i) {
        // Counted from zero: indices 0 to 5, 8, 11 and 15 must be letters.
        bool letterPlace = i < 6 || i == 8 || i == 11 || i == 15;
        if (letterPlace ? !isLetter(code[i]) : !isDigit(code[i])) return false;
    }
    return true;
}

// Must stay in the order of kEinvoiceKeys and EinvoiceField, since both are read by the same
// index. An empty valid means the field has no check.
const std::array<FieldLook, 15>& looks() {
    static const std::array<FieldLook, 15> table{{
        {"Denominazione:", "", {}},
        {"Cognome:", "", {}},
        {"Nome:", "", {}},
        {"Indirizzo:", "", {}},
        {"Località:", "", {}},
        {"Pr.:", "@!", {}},
        {"CAP:", "", {}},
        {"Partita IVA:", "99999999999", [](const Value& v) { return emptyOr(v, ISIVA); }},
        // A firm's tax code is its VAT number, so the field takes digits too.
        {"Codice fiscale:", "@!",
         [](const Value& v) {
             std::string code = trim(asText(v));
             return code.empty() || validSellerTaxCode(code);
         }},
        {"IBAN:", "@!", [](const Value& v) { return emptyOr(v, ISIBAN); }},
        {"Server SMTP:", "", {}},
        {"Email mittente:", "", [](const Value& v) { return emptyOr(v, ISEMAIL); }},
        {"Email SDI:", "", [](const Value& v) { return emptyOr(v, ISEMAIL); }},
        {"Userid:", "", {}},
        {"Password:", "", {}},
    }};
    return table;
}

constexpr int kFirstId = 101;

} // namespace

bool validSellerTaxCode(const std::string& code) {
    // Eleven digits are judged as a VAT number. Anything else must fit the personal pattern before
    // ISCOD sees it, so a 16-character code starting with a digit fails at once.
    if (code.size() == 11 && std::all_of(code.begin(), code.end(), isDigit)) return ISIVA(code);
    return personalPattern(code) && ISCOD(code);
}

Dialog paramfeDialog(const EinvoiceParams& params) {
    Dialog d("PARAMFE", "Parametri fattura elettronica");
    d.asksBeforeDiscard = true;
    for (size_t i = 0; i < kEinvoiceKeys.size(); ++i) {
        if (i == FE_SERVER) d.add({.kind = ControlKind::GroupBox, .label = "PEC"});
        const FieldLook& look = looks()[i];
        const int width = kEinvoiceKeys[i].width;
        d.add({.id = kFirstId + static_cast<int>(i),
               .kind = ControlKind::Edit,
               .label = utf8ToCp1252(look.label),
               .value = padRight(params.values[i], static_cast<size_t>(width)),
               .picture = look.picture,
               .length = width,
               .valid = look.valid});
    }
    addConfirmCancel(d);
    return d;
}

void PARAMFE() {
    EinvoiceParams params = readEinvoiceParams();
    Dialog d = paramfeDialog(params);
    // Any result other than 1 leaves the file untouched.
    if (ui().runDialog(d) != 1) return;
    for (size_t i = 0; i < kEinvoiceKeys.size(); ++i)
        params.values[i] = asText(d.ITEM(kFirstId + static_cast<int>(i))->value);
    writeEinvoiceParams(params);
}

} // namespace vardo
