/*
 * Runs the menu's print commands: each checks that the current table has a record, loads the
 * invoice file's settings for the job, draws through a PageGrid on a TPrinter and then shows the
 * preview.
 */
#include "print/print_commands.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/settings.h"
#include "common/ui.h"
#include "print/invoice_jobs.h"
#include "print/invoice_page.h"
#include "print/page_grid.h"
#include "print/printer.h"
#include "store/engine.h"

namespace vardo {

namespace {

// Runs a job with the invoice file's settings loaded; an unreadable settings
// file ends the command without a word.
template <class Draw>
void printJob(const std::string& file, const std::string& name, Draw draw) {
    SettingsScope settings;
    try {
        settings.load(file + ".CFG");
    } catch (const VardoError&) {
        return;
    }
    TPrinter job(name);
    PageGrid grid(job);
    draw(job, grid);
    job.EndPrint();
}

} // namespace

void STAMPA(const std::string& file) {
    WorkArea& t = db().current();
    // No open table or no record: a beep, and no job is opened.
    if (!t.used() || t.eof()) {
        shortBeep();
        return;
    }
    printJob(file, invoiceJobName(t), [](TPrinter&, PageGrid& grid) { STAMPAFAT(grid, false); });
}

void STAMPATUTTE(const std::string& file) {
    WorkArea& t = db().current();
    if (!t.used() || t.eof()) {
        shortBeep();
        return;
    }
    printJob(file, kAllInvoicesJob, [](TPrinter& job, PageGrid& grid) {
        // The cancel flag is passed as a query read each time, so a cancel pressed during the job
        // stops the rest of the invoices.
        printEveryInvoice(grid, 0, [&job] { return job.lCancel; });
    });
}

bool PSETUP() {
    return ui().printerSetup();
}

} // namespace vardo
