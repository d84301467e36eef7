/*
 * Builds the table of commands that links each entry to its archive, editor, report, parameter,
 * export or print handler. Entries that act on an invoice window pass its file to the handler, and
 * call window.select() first. Entries that can change the invoices also call redraw() afterwards.
 */
#include "commands.h"

#include "app/invoice_window.h"
#include "archive/files.h"
#include "archive/password_dialogs.h"
#include "customers/archive_window.h"
#include "einvoice/export.h"
#include "invoice/deletion.h"
#include "invoice/editor.h"
#include "invoice/report_commands.h"
#include "params/billing_parameters.h"
#include "params/paramfe.h"
#include "print/print_commands.h"

namespace vardo {

Commands programCommands() {
    Commands c;
    c.newFile = NUOVO;
    // Without a path, APRI asks the person for one.
    c.openFile = [](MainFrame& frame) { APRI(frame); };
    c.copyFile = COPIA;
    c.deleteFile = ELIMINA;
    // This entry gives APRI a path and a password, which it tries before asking.
    c.openPath = [](MainFrame& frame, const std::string& path, const std::string& password) {
        APRI(frame, path, password);
    };
    // Acts only on the password in the file's .CFG, so there is no select or redraw.
    c.password = [](InvoiceWindow& window) { PASSWD2(window.file()); };
    // The editor leaves the saved invoice current, so the redrawn grid shows it selected.
    auto editor = [](bool isNew, bool duplicate) {
        // isNew and duplicate are captured by value, so each of the three entries keeps its own
        // pair.
        return [isNew, duplicate](InvoiceWindow& window) {
            window.select();
            FATTURA(isNew, window.file(), duplicate);
            window.redraw();
        };
    };
    c.newInvoice = editor(true, false);
    c.editInvoice = editor(false, false);
    // isNew together with duplicate starts a new invoice from the current one.
    c.duplicateInvoice = editor(true, true);
    c.deleteInvoice = [](InvoiceWindow& window) {
        window.select();
        // ELIMFAT is given no file; it acts on what select() has made current.
        ELIMFAT();
        window.redraw();
    };
    c.search = [](InvoiceWindow& window) {
        window.select();
        RICERCA(window.file());
        window.redraw();
    };
    c.totals = [](InvoiceWindow& window) {
        window.select();
        TOTALI(window.file());
        window.redraw();
    };
    c.customers = CLIENTI;
    // PARAMETRI without a file here, and with the window's file in fileParameters.
    c.parameters = [] { PARAMETRI(); };
    c.fileParameters = [](InvoiceWindow& window) { PARAMETRI(window.file()); };
    c.einvoiceParameters = PARAMFE;
    c.exportXml = [](InvoiceWindow& window) {
        window.select();
        // The second argument is the only difference between exportXml and sendXml; both redraw
        // afterwards.
        FATTXML(window.file(), false);
        window.redraw();
    };
    c.sendXml = [](InvoiceWindow& window) {
        window.select();
        FATTXML(window.file(), true);
        window.redraw();
    };
    c.print = [](InvoiceWindow& window) {
        window.select();
        // Neither print entry redraws the window.
        STAMPA(window.file());
    };
    c.printAll = [](InvoiceWindow& window) {
        window.select();
        STAMPATUTTE(window.file());
    };
    c.printerSetup = [] { PSETUP(); };
    return c;
}

} // namespace vardo
