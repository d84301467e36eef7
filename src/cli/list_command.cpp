#include "cli/list_command.h"

#include <charconv>

#include "invoice/invoice_grid.h"
#include "invoice/invoice_file.h"
#include "platform/cp1252.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "store/engine.h"
#include "store/filenames.h"
#include "store/password.h"
#include "store/schemas.h"
#include "store/upgrade.h"
#include "store/utilities.h"

namespace vardo {

namespace {

int refuse(const std::string& message) {
    POPMSG(message, MSG_INFO);
    return 1;
}

void printRows(std::FILE* out) {
    WorkArea& t = db().current();
    const InvoiceFigureFields fields(t);
    for (t.goTop(); !t.eof(); t.skip()) {
        InvoiceRow row = invoiceRow(t.record(), fields);
        std::string line;
        for (int c = 0; c < kInvoiceColumns - 1; ++c) {
            const std::string& cell = row[static_cast<size_t>(c)];
            if (c > 0) line += '\t';
            const size_t start = line.size();
            line += kInvoiceColumnSpecs[static_cast<size_t>(c)].bitmap ? (cell == "SELECT" ? "x" : " ") : cell;
            // A tab or line end typed into a field would split the invoice's
            // line or shift its columns: each shows as a blank.
            for (size_t i = start; i < line.size(); ++i)
                if (line[i] == '\t' || line[i] == '\n' || line[i] == '\r') line[i] = ' ';
        }
        std::fprintf(out, "%s\n", cp1252ToUtf8(line).c_str());
    }
}

} // namespace

int withInvoiceFile(const std::string& argument, const std::string& password,
                    const std::function<int()>& body) {
    auto path = tablePathOf(FULLNAME(argument));
    if (!path) return refuse(kOnlyDbf);
    const std::string file = withoutExtension(*path);
    if (!invoiceFileComplete(file)) return refuse(kMissingInvoiceFile);
    if (HASPASSWD(file) && !ISPASSWD(file, password)) return refuse(kWrongPassword);
    SettingsScope scope;
    if (!guarded([&] { scope.load(file + ".CFG"); })) return 1;
    if (!hasProgramMarker()) return refuse(kNotAnInvoiceFile);
    int result = 1;
    bool done = guarded([&] {
        // Read-only and shared, without waiting: another instance that holds
        // the file is reported at once.
        setNetErr(false);
        db().open(true, file, GETNEWALIAS(), true, true);
        if (NETERR() || !db().current().used()) {
            result = refuse("Il file specificato è;attualmente utilizzato;da un altro utente."_cp);
            return;
        }
        if (NEEDUPD(file, invoiceSchema())) {
            result = refuse("Il file specificato va prima aggiornato: aprirlo con VARDO!."_cp);
            return;
        }
        // The index lives in the temporary folder and goes with the table.
        buildInvoiceIndex(file, true);
        result = body();
    });
    CLOSEALL();
    return done ? result : 1;
}

int invoiceNumberArgument(const std::string& text) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number <= 0) {
        refuse("Numero di fattura non valido: " + text + ".");
        return 0;
    }
    return number;
}

bool findInvoice(int number, int year) {
    WorkArea& t = db().current();
    uint32_t found = 0;
    int matches = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        if (t.number("NUMERO") != number || (year && t.date("DATA").year() != year)) continue;
        if (!matches++) found = t.recno();
    }
    if (matches == 0) {
        refuse("Fattura n. " + std::to_string(number) + " non trovata.");
        return false;
    }
    if (matches > 1) {
        refuse("Più fatture con il numero "_cp + std::to_string(number) + ": indicare l'anno con --anno.");
        return false;
    }
    t.goTo(found);
    return true;
}

int listInvoices(const std::string& argument, const std::string& password, std::FILE* out) {
    return withInvoiceFile(argument, password, [out] {
        printRows(out);
        return 0;
    });
}

} // namespace vardo
