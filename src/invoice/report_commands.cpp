/*
 * Builds the dialogs of the search and totals commands and runs them. RICERCA asks for criteria
 * and hands them to RICERCA2. RICERCA2 loads the invoice file's settings in a SettingsScope and
 * builds the report inside guarded, then shows it. TOTALI does the same for the totals. When
 * guarded returns false, nothing is shown.
 */
#include "invoice/report_commands.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "customers/archive.h"
#include "store/engine.h"

namespace vardo {

namespace {

// Maximum length of the description criterion, the width of one invoice line's description.
constexpr size_t kDescriptionWidth = 65; // one line's description

// A report, read-only in a monospaced font of that character height.
void showReport(const std::string& templateName, const std::string& caption, const std::string& text,
                int fontHeight) {
    Dialog d(templateName, caption);
    d.add({.id = 101,
           .kind = ControlKind::MultiLine,
           .value = text,
           .font = "Consolas",
           .fontHeight = fontHeight});
    d.add({.id = 201, .kind = ControlKind::Button, .label = "&Chiudi", .defaultButton = true});
    ui().runDialog(d);
}

} // namespace

Dialog searchDialog(std::vector<std::string> customers) {
    Dialog d("RICERCA", "Ricerca");
    // Both dates start empty, and an empty end sets no bound on the search.
    d.add({.id = 101, .kind = ControlKind::Edit, .label = "Data:  dal", .value = Date(), .row = 0, .col = 0});
    d.add({.id = 102, .kind = ControlKind::Edit, .label = "al", .value = Date(), .row = 0, .col = 1});
    d.add({.id = 103,
           .kind = ControlKind::DropDown,
           .label = "Cliente:",
           .value = std::string(),
           .items = std::move(customers),
           .row = 1,
           .span = 2});
    d.add({.id = 104,
           .kind = ControlKind::Edit,
           .label = "Descrizione:",
           .value = std::string(),
           .length = kDescriptionWidth,
           .row = 2,
           .span = 2});
    d.add({.id = 105, .kind = ControlKind::CheckBox, .label = "Pagate:", .threeState = true, .row = 3});
    addConfirmCancel(d);
    return d;
}

SearchCriteria searchCriteria(Dialog& d) {
    const Value& paid = d.ITEM(105)->value;
    // paid is set only when the check box holds a logical value; any other value leaves it unset,
    // so payment is no condition.
    return {.from = asDate(d.ITEM(101)->value),
            .to = asDate(d.ITEM(102)->value),
            .customer = asText(d.ITEM(103)->value),
            .description = asText(d.ITEM(104)->value),
            .paid = valueType(paid) == 'L' ? std::optional<bool>(asBool(paid)) : std::nullopt};
}

void RICERCA(const std::string& file) {
    Dialog d = searchDialog(customerNames());
    // Only a dialog result of 1, the confirmation, runs the search.
    if (ui().runDialog(d) == 1) RICERCA2(file, searchCriteria(d));
}

void RICERCA2(const std::string& file, const SearchCriteria& criteria) {
    // Nothing is loaded or shown when the file's drive is not ready.
    if (!ISREADY(driveOf(file))) return;
    SettingsScope scope;
    SearchReport report;
    // The settings are loaded before the report is built, and a failure in either step stops the
    // command before the dialog.
    if (!guarded([&] {
            scope.load(file + ".CFG");
            report = searchReport(criteria);
        }))
        return;
    showReport("RICERCA2", "Ricerca [" + std::to_string(report.count) + "]", report.text, 12);
}

void TOTALI(const std::string& file) {
    // An empty table only beeps, because there is nothing to total.
    if (db().current().eof()) {
        shortBeep();
        return;
    }
    SettingsScope scope;
    std::string report;
    if (!guarded([&] {
            scope.load(file + ".CFG");
            // flatRateRegime reads CFG_ART1 from the settings just loaded, so the load must come
            // first.
            report = totalsReport(flatRateRegime());
        }))
        return;
    showReport("TOTALI", "Totali", report, 14);
}

} // namespace vardo
