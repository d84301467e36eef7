/*
 * Shows the billing-rate dialog for one settings file and saves the three rates back to that same
 * file. PARAMETRI loads the file into a SettingsScope and reads the rates by the names in kRates.
 * It builds the dialog through buildParametersDialog and, when the user confirms, puts the entered
 * rates into the scope and saves the CFG_ variables to the path. When the guarded save fails, the
 * dialog comes up again holding the values just entered.
 */
#include "params/billing_parameters.h"

#include "common/dialog.h"
#include "common/error.h"
#include "common/settings.h"
#include "common/ui.h"
#include "platform/os.h"

namespace vardo {

namespace {

// Indexed in step with rates[] and with the control ids: kRates[k] belongs to id 101 + k.
const char* const kRates[] = {"CFG_IVA", "CFG_INPS", "CFG_RA"};

Control rateField(int id, const char* label, double value) {
    return {.id = id,
            .kind = ControlKind::Edit,
            .label = label,
            .value = value,
            .picture = "99 %",
            .rightAlign = true};
}

} // namespace

void buildParametersDialog(Dialog& d, double vat, double inps, double withholding) {
    d.asksBeforeDiscard = true;
    d.add(rateField(101, "Aliquota IVA:", vat));
    d.add(rateField(102, "Aliquota Contributo INPS:", inps));
    d.add(rateField(103, "Aliquota Ritenuta d'Acconto:", withholding));
    addConfirmCancel(d);
}

void PARAMETRI(const std::string& file) {
    // An empty name gives the global "VARDO!.CFG". Otherwise the extension is added and the file
    // is looked up ignoring case, so "INV" gives "INV.CFG", or an existing "inv.cfg" in the same
    // folder.
    const std::string path = file.empty() ? "VARDO!.CFG" : os::findCaseless(file + ".CFG");
    // The file's variables in a scope of their own: what is saved is what was
    // read, with the three rates as entered, and the run's base values stay.
    SettingsScope scope;
    double rates[3];
    if (!guarded([&] {
            scope.load(path);
            for (int k = 0; k < 3; ++k) rates[k] = asNumber(setting(kRates[k]));
        }))
        return;
    bool shownBefore = false;
    for (;;) {
        Dialog d("PARAMETRI", "Parametri");
        buildParametersDialog(d, rates[0], rates[1], rates[2]);
        // The first showing starts unmodified. Each later one follows a failed save and holds
        // values read back from the dialog, so it starts out marked as modified.
        d.modified = shownBefore;
        if (ui().runDialog(d) != 1) return;
        for (int k = 0; k < 3; ++k) rates[k] = asNumber(d.ITEM(101 + k)->value);
        shownBefore = true;
        bool saved = guarded([&] {
            for (int k = 0; k < 3; ++k) scope.set(kRates[k], rates[k]);
            SAVEINI("CFG_*", path);
        });
        if (saved) return;
    }
}

} // namespace vardo
