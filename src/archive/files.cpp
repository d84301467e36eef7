/*
 * Creates, opens, copies and deletes invoice files, each being a table plus a settings file of the
 * same name. Each command loops: it asks for a path, checks it, and on any fault shows a message
 * and asks again, until it succeeds or the person cancels. The checks run in a fixed order: a
 * table name, not open in this frame, replacement confirmed, not in use by another instance, and
 * only then the guarded step that writes. NUOVO and APRI end by handing the opened table to
 * APRIFOGLIO and updating the recent-files list; COPIA and ELIMINA share typedInvoiceFiles to read
 * what was typed.
 */
#include "archive/files.h"

#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/invoice_window.h"
#include "archive/password_dialogs.h"
#include "platform/cp1252.h"
#include "common/dialog.h"
#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "common/validate.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"
#include "store/password.h"
#include "store/schemas.h"
#include "store/upgrade.h"
#include "store/utilities.h"

namespace vardo {

namespace {

// Both the width of each path entry field and the length its text is padded to.
constexpr size_t kPathField = 80;

// With no '/' find_last_of gives npos, and npos + 1 wraps to 0, so "fatture" comes back whole;
// "/w/fatture" gives "fatture".
std::string lastComponent(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool existsCaseless(const std::string& path) { return os::exists(os::findCaseless(path)); }

void info(const std::string& text) { POPMSG(text, MSG_INFO); }
// Any nonzero answer from the OK/Cancel message counts as yes.
bool ask(const std::string& text) { return POPMSG(text, MSG_OKCANCEL) != 0; }

const std::string kInUseHere = "Il file specificato è attualmente in uso.;Indicare un nuovo nome."_cp;
const std::string kInUseElsewhere =
    "Il file specificato è;attualmente utilizzato;da un altro utente.;Indicare un nuovo nome."_cp;

// The folder a chosen file lies in, proposed by the next file dialog.
void rememberFolder(const std::string& path) { run().PATH = FULLPATH(path); }

// An entry field for a path, kept in the case it was typed: on this system
// "/home/anna/fatture" and "/HOME/ANNA/FATTURE" name different files.
Control pathField(int id, const char* label, const std::string& text) {
    // A field holding only spaces fails validation.
    return {.id = id,
            .kind = ControlKind::Edit,
            .label = label,
            .value = padRight(text, kPathField),
            .length = static_cast<int>(kPathField),
            .valid = [](const Value& v) { return !trim(asText(v)).empty(); }};
}

void addBrowseButton(Dialog& d, int id, int fieldId) {
    // The button holds the dialog by reference, so it may run only while that dialog exists; it
    // looks up its field's index at each click.
    d.add({.id = id, .kind = ControlKind::Button, .label = "Sfoglia", .action = [&d, fieldId] {
               SFOGLIA(d, d.indexOf(fieldId));
           }});
}

// A path typed into the copy or delete dialog, with what to say when its name
// is not one a file may have.
struct TypedPath {
    // A reference to the caller's string: typedInvoiceFiles rewrites it, and the caller shows the
    // rewritten text in the next dialog.
    std::string& text;
    const char* badName;
};

// The checks of the paths typed into the copy and delete dialogs. Each check
// runs over every path before the next, so the person hears of the faults in
// the dialog's order. The texts become the names the checks read, for the
// dialog shown again; the answer is the invoice files (paths without
// extension), or nullopt once the person has been told what is wrong.
std::optional<std::vector<std::string>> typedInvoiceFiles(const std::vector<TypedPath>& paths) {
    for (const TypedPath& p : paths)
        if (!ISREADY(driveOf(trim(p.text)))) return std::nullopt;
    for (const TypedPath& p : paths) {
        if (trim(p.text).empty()) {
            info("Percorso non trovato.");
            return std::nullopt;
        }
    }
    std::vector<std::string> files;
    // Every text becomes a full name before any is checked as a table, so after a later fault the
    // dialog shown again has every path in full.
    for (const TypedPath& p : paths) p.text = FULLNAME(trim(p.text));
    for (const TypedPath& p : paths) {
        auto path = tablePathOf(p.text);
        if (!path) {
            info(kOnlyDbf);
            return std::nullopt;
        }
        files.push_back(withoutExtension(*path));
    }
    // The texts take the paths without extension only once every path has passed the table check.
    for (size_t i = 0; i < paths.size(); ++i) paths[i].text = files[i];
    for (size_t i = 0; i < paths.size(); ++i) {
        // The name check sees only the last component, for example "fatture" of "/w/fatture".
        if (!LFNFNAME(lastComponent(files[i]))) {
            info(paths[i].badName);
            return std::nullopt;
        }
    }
    return files;
}

} // namespace

void NUOVO(MainFrame& frame) {
    for (;;) {
        auto chosen = ui().saveFileDialog({"Nuovo", dbaseFilters(), run().PATH, false});
        if (!chosen) return;
        // The folder is remembered as soon as a file is chosen, even when a later check sends the
        // person back to the dialog.
        rememberFolder(*chosen);
        auto path = tablePathOf(*chosen);
        if (!path) {
            info(kOnlyDbf);
            continue;
        }
        // The customer archive of the working folder is no invoice file.
        if (upper(FULLNAME(*path)) == upper(FULLNAME("CLIENTI.DBF"))) {
            info("Impossibile sovrascrivere il file CLIENTI.DBF.;Indicare un nuovo nome.");
            continue;
        }
        const std::string file = withoutExtension(*path);
        if (APERTO(frame, file)) {
            info(kInUseHere);
            continue;
        }
        // A leftover settings file on its own is enough to ask before replacing.
        if ((existsCaseless(file + ".DBF") || existsCaseless(file + ".CFG")) &&
            !ask("Sostituire il file esistente?"))
            continue;
        if (NETUSED(file)) {
            info(kInUseElsewhere);
            continue;
        }
        std::string alias;
        // alias stays empty until GETNEWALIAS has given one, which tells the failure path below
        // whether there may be an open table to close.
        bool created = guarded([&] {
            DBGEN(file, invoiceSchema());
            alias = GETNEWALIAS();
            DBOPEN(true, file, alias, false, false);
            buildInvoiceIndex(file);
            SettingsScope scope;
            // The new settings file starts with the program's ID under CFG_0001 and an empty
            // CFG_9999.
            scope.set("CFG_0001", run().PRG_ID);
            scope.set("CFG_9999", std::string());
            SAVEINI("CFG_*", file + ".CFG");
        });
        if (!created) {
            if (!alias.empty()) DBCLOSE(alias);
            // Whatever the failed creation left on disk is erased before the person picks again.
            eraseInvoiceFiles(file, true);
            continue;
        }
        // APRIFOGLIO takes over the current table, the one opened in the guarded step above.
        APRIFOGLIO(frame, file);
        AGGIORNAMRU(frame.mru(), frame.windowLists(), file);
        return;
    }
}

void APRI(MainFrame& frame, std::optional<std::string> pathArgument, std::string password) {
    for (;;) {
        std::string chosen;
        if (pathArgument) {
            chosen = FULLNAME(*pathArgument);
            // The command-line path serves only the first round; after a fault the file dialog
            // asks instead.
            pathArgument.reset();
        } else {
            auto picked = ui().openFileDialog({"Apri", dbaseFilters(), run().PATH, true});
            if (!picked) return;
            chosen = *picked;
        }
        rememberFolder(chosen);
        auto path = tablePathOf(chosen);
        if (!path) {
            info(kOnlyDbf);
            continue;
        }
        const std::string file = withoutExtension(*path);
        if (!invoiceFileComplete(file)) {
            info(kMissingInvoiceFile);
            continue;
        }
        if (APERTO(frame, file)) {
            info(kInUseHere);
            continue;
        }
        // A password given beforehand spares the question only when it is the right one.
        bool mayOpen = password.empty() ? PASSWD(file)
                                        : !HASPASSWD(file) || ISPASSWD(file, password) || PASSWD(file);
        if (!mayOpen) continue;
        // The files are checked again after the password step, which can wait on the person.
        if (!invoiceFileComplete(file)) {
            info(kMissingInvoiceFile);
            continue;
        }
        SettingsScope scope;
        if (!guarded([&] { scope.load(file + ".CFG"); })) continue;
        if (!hasProgramMarker()) {
            info(kNotAnInvoiceFile);
            continue;
        }
        // The file is upgraded before the in-use check and before opening; a false result sends
        // the person back to the dialog.
        if (!AGGIORNADATABASE(file)) continue;
        if (NETUSED(file)) {
            info(kInUseElsewhere);
            continue;
        }
        std::string alias;
        bool opened = guarded([&] {
            alias = GETNEWALIAS();
            openInvoiceTable(file, alias);
        });
        if (!opened) {
            if (!alias.empty()) DBCLOSE(alias);
            continue;
        }
        APRIFOGLIO(frame, file);
        AGGIORNAMRU(frame.mru(), frame.windowLists(), file);
        return;
    }
}

void COPIA(MainFrame& frame) {
    // Declared outside the loop so each new dialog shows what was typed last, as typedInvoiceFiles
    // left it.
    std::string sourceText, targetText;
    for (;;) {
        Dialog d("COPIAFILE", "Copia file");
        d.add(pathField(101, "File da copiare:", sourceText));
        addBrowseButton(d, 102, 101);
        d.add(pathField(103, "Nuovo file:", targetText));
        addBrowseButton(d, 104, 103);
        addConfirmCancel(d);
        // Any result but 1 ends the command without copying.
        if (ui().runDialog(d) != 1) return;
        sourceText = asText(d.ITEM(101)->value);
        targetText = asText(d.ITEM(103)->value);

        const auto files = typedInvoiceFiles(
            {{sourceText, "Nome file non valido."}, {targetText, "Nome nuovo file non valido."}});
        if (!files) continue;
        const std::string& source = (*files)[0];
        const std::string& target = (*files)[1];
        const std::string missingSource = "Il file da copiare non esiste o è incompleto."_cp;
        if (!invoiceFileComplete(source)) {
            info(missingSource);
            continue;
        }
        if (APERTO(frame, target)) {
            info("Il nuovo file specificato è attualmente in uso.;Indicare un nuovo nome."_cp);
            continue;
        }
        if (!invoiceFileComplete(source)) {
            info(missingSource);
            continue;
        }
        if ((existsCaseless(target + ".DBF") || existsCaseless(target + ".CFG")) &&
            !ask("Sostituire il file esistente?"))
            continue;
        if (NETUSED(target)) {
            info("Il nuovo file specificato;è attualmente utilizzato;da un altro utente.;Indicare un "
                 "nuovo nome."_cp);
            continue;
        }
        // The message without buttons stays up during the copy; the call with no text follows a
        // failed copy as well as a good one, because guarded reports a failure by returning false.
        POPMSG("Copia in corso.");
        const bool copied = guarded([&] { copyInvoiceFiles(source, target); });
        POPMSG();
        if (!copied) continue;
        return;
    }
}

void ELIMINA(MainFrame& frame) {
    std::string text;
    for (;;) {
        Dialog d("ELIMINA", "Elimina");
        d.add(pathField(101, "Nome file:", text));
        addBrowseButton(d, 102, 101);
        addConfirmCancel(d);
        if (ui().runDialog(d) != 1) return;
        text = asText(d.ITEM(101)->value);

        const auto files = typedInvoiceFiles({{text, "Nome file non valido."}});
        if (!files) continue;
        const std::string& file = files->front();
        if (!invoiceFileComplete(file)) {
            info(kMissingInvoiceFile);
            continue;
        }
        if (APERTO(frame, file)) {
            info("Impossibile cancellare il file;in quanto attualmente in uso.");
            continue;
        }
        if (!ask("Confermi la cancellazione?")) continue;
        if (!invoiceFileComplete(file)) {
            info(kMissingInvoiceFile);
            continue;
        }
        if (NETUSED(file)) {
            info("Impossibile cancellare il file;in quanto attualmente utilizzato;da un altro utente.");
            continue;
        }
        // The names are looked up as they are spelled on disk. The table is removed first, and a
        // failed removal stops before the settings file, with guarded showing the error; the
        // dialog then closes after a failure too.
        const std::string dbf = tableFile(file + ".DBF"), cfg = os::findCaseless(file + ".CFG");
        guarded([&] {
            for (const std::string& f : {dbf, cfg})
                if (int err = os::removeFile(f)) throw fileError(EG_WRITE, err, f, "ELIMINA");
        });
        return;
    }
}

} // namespace vardo
