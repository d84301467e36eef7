/*
 * Builds one hidden single-field password dialog and uses it three ways. PASSWD checks a typed
 * password against the file's stored one. PASSWD3 asks for a password again to confirm it. PASSWD2
 * loads the file's .CFG into a settings scope, then sets, changes or removes the password in it;
 * if saving fails it shows the dialog again. A blank entry, or the Elimina button, clears the
 * stored value.
 */
#include "archive/password_dialogs.h"

#include "common/dialog.h"
#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/ui.h"
#include "store/password.h"

namespace vardo {

namespace {

// Used both as the edit field's length and as the number of blanks it starts with, so a new
// dialog's field is already full-width.
constexpr int kPasswordLength = 10;

// Bytes 0x80 to 0xA0 scramble into control bytes or a blank, which a settings
// file cannot keep as typed: such a password could never be typed back.
bool storable(const Value& value) {
    for (unsigned char c : asText(value))
        if (c >= 0x80 && c <= 0xA0) return false;
    return true;
}

// Control 101 is the only field; typed(), the validators and the Elimina button all reach it by
// that id.
Dialog passwordDialog(const std::string& templateName, const std::string& label) {
    Dialog d(templateName, "Password");
    d.add({.id = 101,
           .kind = ControlKind::Edit,
           .label = label,
           .value = std::string(kPasswordLength, ' '),
           .picture = "@!",
           .length = kPasswordLength,
           .hidden = true});
    addConfirmCancel(d);
    return d;
}

std::string typed(Dialog& d) { return asText(d.ITEM(101)->value); }

} // namespace

bool PASSWD(const std::string& file) {
    // A file without a password opens without any dialog.
    if (!HASPASSWD(file)) return true;
    Dialog d = passwordDialog("PASSWD", "Password:");
    // Blank input fails validation, so ISPASSWD is only asked about text that is not blank.
    d.ITEM(101)->valid = [](const Value& v) { return !trim(asText(v)).empty(); };
    if (ui().runDialog(d) != 1) return false;
    if (ISPASSWD(file, typed(d))) return true;
    POPMSG(kWrongPassword, MSG_INFO);
    return false;
}

bool PASSWD3(const std::string& first) {
    Dialog d = passwordDialog("PASSWD3", "Ripeti password:");
    if (ui().runDialog(d) != 1) return false;
    if (typed(d) != first) {
        POPMSG("Password non confermata.", MSG_INFO);
        return false;
    }
    return true;
}

void PASSWD2(const std::string& file) {
    SettingsScope scope;
    if (!guarded([&] { scope.load(file + ".CFG"); })) return;
    for (;;) {
        Dialog d = passwordDialog("PASSWD2", "Password:");
        d.ITEM(101)->valid = storable;
        // Elimina fills the field with blanks and confirms, so the code below takes the blank path
        // and clears the password without asking to confirm it.
        d.add({.id = 203, .kind = ControlKind::Button, .label = "&Elimina", .action = [&d] {
                   d.setBoundValue(d.indexOf(101), std::string(kPasswordLength, ' '));
                   d.confirm();
               }});
        if (ui().runDialog(d) != 1) return;
        std::string value = typed(d);
        bool blank = trim(value).empty();
        // Only a new password that is not blank must be typed twice; a mismatch or a cancel ends
        // the command with the settings unchanged.
        if (!blank && !PASSWD3(value)) return;
        // An empty value removes the password; otherwise the CRYPT form of the typed text is
        // stored.
        scope.set("CFG_9999", blank ? std::string() : CRYPT(value));
        // When the save fails, the loop offers the dialog again instead of leaving with the change
        // unsaved.
        if (guarded([&] { SAVEINI("CFG_*", file + ".CFG"); })) return;
    }
}

} // namespace vardo
