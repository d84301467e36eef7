#include "cli/list_command.h"

#include <charconv>
#include <vector>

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

// The invoice's line as printed: its cells between tabs, in UTF-8.
void appendLine(std::string& out, InvoiceRow& row) {
    for (int c = 0; c < kInvoiceColumns - 1; ++c) {
        std::string& cell = row[static_cast<size_t>(c)];
        if (c > 0) out += '\t';
        if (kInvoiceColumnSpecs[static_cast<size_t>(c)].bitmap) {
            out += cell == "SELECT" ? 'x' : ' ';
            continue;
        }
        // A tab or line end typed into a field would split the invoice's
        // line or shift its columns: each shows as a blank.
        for (char& ch : cell)
            if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
        appendCp1252AsUtf8(out, cell);
    }
    out += '\n';
}

bool printRows(std::FILE* out) {
    WorkArea& t = db().current();
    const InvoiceRowFields fields(t);
    // One pass over the file, in large blocks, gathers the window's order and
    // writes every invoice's line; the lines are then printed in that order.
    const size_t count = t.recordCount();
    Order order = invoiceOrder(t.structure());
    OrderEntries entries(order, count);
    std::string lines;
    lines.reserve(count * 192); // about one line's length
    std::vector<size_t> lineEnd = {0}; // by record number
    InvoiceRow row;
    t.scan([&](const Record& invoice) {
        if (entries.add(invoice)) {
            fillInvoiceRow(invoice, fields, row);
            appendLine(lines, row);
        }
        lineEnd.push_back(lines.size());
    });
    entries.assignToOrder();
    std::string chunk;
    for (size_t pos = 0; pos < order.size(); ++pos) {
        const uint32_t r = order.recnoAt(pos);
        chunk.append(lines, lineEnd[r - 1], lineEnd[r] - lineEnd[r - 1]);
        if (chunk.size() >= (1 << 16)) {
            if (!writeResult(out, chunk)) return false;
            chunk.clear();
        }
    }
    return writeResult(out, chunk);
}

} // namespace

bool writeResult(std::FILE* out, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0)
        return true;
    POPMSG("Impossibile scrivere il risultato.", MSG_INFO);
    return false;
}

int withInvoiceFile(const std::string& argument, const std::string& password,
                    const std::function<int()>& body, bool indexed) {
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
        if (indexed) buildInvoiceIndex(file, true);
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
    return withInvoiceFile(
        argument, password,
        [out] { return printRows(out) ? 0 : 1; },
        false);
}

} // namespace vardo
