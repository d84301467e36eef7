/*
 * Tests the invoice print commands STAMPA and STAMPATUTTE against a recording page instead of a
 * printer. A scripted user answers their previews, dialogs and messages. The fixture points the
 * scripted user's page factory at a fresh RecordingPage each time a job asks for one, and
 * remembers it in recorded. From inside the preview, look() checks that the job draws on that page
 * and copies its operations into shown, because the page lives only as long as the job. Each test
 * queues its expectations on user, runs a command, then calls user.finish().
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "print/print_commands.h"
#include "print/printer.h"
#include "print/recording_page.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

// An invoice file of three numbered invoices, one numbered 0 and a deleted one,
// in the order of its window's list, the second invoice current.
class PrintJob : public ::testing::Test {
protected:
    void SetUp() override {
        DBGEN(file(), invoiceSchema());
        // The configuration sits beside the invoice file, under its name plus ".CFG", and must
        // exist before the file is opened.
        test::writeFileBytes(file() + ".CFG", "[Vars]\r\nCFG_ART1=L.F.\r\n");
        DBOPEN(true, file(), "FATT", false, false);
        add(12, Date::ymd(2024, 3, 5), "ROSSI");
        add(0, Date::ymd(2024, 3, 6), "PROFORMA");
        add(13, Date::ymd(2024, 3, 7), "VERDI");
        add(15, Date::ymd(2024, 3, 9), "CANCELLATA");
        // Deletes the record just appended, CANCELLATA (number 15, record 4). NERI then becomes
        // record 5, and record 3 is VERDI.
        db().current().markDeleted();
        add(14, Date::ymd(2024, 3, 8), "NERI");
        db().current().goTo(3);
        // Every job that asks for pages gets a new page that it owns; recorded is only a borrowed
        // pointer and is valid only while that job lives.
        user.printerPages = [this] {
            auto pages = std::make_unique<test::RecordingPage>();
            recorded = pages.get();
            return pages;
        };
        user.defaultPrinter = "Ufficio";
    }
    void TearDown() override { CLOSEALL(); }
    void add(double number, Date date, const std::string& customer) {
        WorkArea& t = db().current();
        t.append();
        t.put("NUMERO", number);
        t.put("DATA", date);
        t.put("INTESTAZ", customer);
        t.put("IMPOR01", 100.0);
        t.commit();
    }
    std::string file() const { return folder / "FATTURE"; }
    // What the preview shows, kept beyond the job.
    void look(TPrinter& job) {
        // Fails unless the job draws on the page the factory made last.
        ASSERT_EQ(job.pages(), recorded);
        shown = recorded->ops;
    }
    // The customers of the pages shown, in order.
    std::vector<std::string> customers() const {
        std::vector<std::string> found;
        for (const test::DrawOp& op : shown)
            if (op.kind == test::DrawOp::Text && op.y == 120) found.push_back(trim(op.text));
        return found;
    }

    test::WorkFolder folder;
    test::ScriptedUser user;
    test::RecordingPage* recorded = nullptr;
    std::vector<test::DrawOp> shown;
};

TEST_F(PrintJob, TheInvoiceOnViewIntoThePreview) {
    user.expectPreview("Fattura n. 13 del 07-03-2024", [this](TPrinter& job) {
        look(job);
        EXPECT_EQ(job.cModel, "Ufficio");
        EXPECT_EQ(job.pageCount(), 1);
        // Moving the grid while the preview is open must not change what was printed or where the
        // file ends up; the last check expects record 3 again.
        db().current().goTop(); // the person's grid moves meanwhile
    });
    STAMPA(file());
    user.finish();
    EXPECT_EQ(customers(), std::vector<std::string>{"VERDI"});
    EXPECT_EQ(user.waitLog, (std::vector<std::string>{"open job Fattura n. 13 del 07-03-2024", "page 1", "close"}));
    EXPECT_EQ(db().current().recno(), 3u);
}

TEST_F(PrintJob, EveryNumberedInvoiceInTheWindowsOrder) {
    // Hides deleted records and orders by year, then number, so the order is PROFORMA (0), ROSSI
    // (12), VERDI (13), NERI (14). Only the three numbered invoices become pages.
    db().current().setOrderCondition({.text = "!DELETED()", .temporary = true});
    ORDBUILD(file(), "", "STR( YEAR( FIELD -> data ) ) + STR( FIELD -> numero )");
    // Sets VERDI as current again, so the final check proves that STAMPATUTTE leaves the position
    // unchanged.
    db().current().goTo(3);
    user.expectPreview("Stampa fatture", [this](TPrinter& job) {
        look(job);
        EXPECT_EQ(job.pageCount(), 3);
    });
    STAMPATUTTE(file());
    user.finish();
    EXPECT_EQ(customers(), (std::vector<std::string>{"ROSSI", "VERDI", "NERI"}));
    int states = 0;
    // Counts the unpaid stamps; each of the three pages carries one.
    for (const test::DrawOp& op : shown) states += op.text == "NON ANCORA PAGATA";
    EXPECT_EQ(states, 3);
    EXPECT_EQ(db().current().recno(), 3u);
}

TEST_F(PrintJob, AnnullaStopsTheRecordingAndPreviewsWhatWasRecorded) {
    // Cancelling at the third page keeps the two pages already recorded and still opens the
    // preview.
    user.cancelAtPage = 3;
    user.expectPreview("Stampa fatture", [this](TPrinter& job) {
        look(job);
        EXPECT_EQ(job.pageCount(), 2);
    });
    STAMPATUTTE(file());
    user.finish();
    EXPECT_EQ(customers(), (std::vector<std::string>{"ROSSI", "VERDI"}));
    EXPECT_EQ(user.waitLog.back(), "close");
}

TEST_F(PrintJob, NothingToPrint) {
    // Only an invoice numbered 0: no page, no preview.
    db().current().goTop();
    // Deletes every numbered invoice, leaving only PROFORMA. STAMPATUTTE then makes no page and
    // shows no preview.
    for (; !db().current().eof(); db().current().skip())
        if (db().current().number("NUMERO") != 0) db().current().markDeleted();
    db().current().goTop();
    STAMPATUTTE(file());

    // No current record: the short tone and nothing else.
    db().current().goBottom();
    // Skipping past the last record leaves no current record; STAMPA and STAMPATUTTE each give one
    // 440 tone.
    db().current().skip();
    STAMPA(file());
    STAMPATUTTE(file());
    EXPECT_EQ(user.beeps, (std::vector<int>{440, 440}));
    user.finish();
}

TEST_F(PrintJob, WithoutAPrinterTheJobSaysSoAndDrawsNothing) {
    user.printerPages = nullptr;
    user.expectMessage("Impossibile trovare la stampante .");
    STAMPA(file());
    user.finish();
}

TEST_F(PrintJob, PrintDialogChecksTheRangeAndPrintsCollatedCopies) {
    // Given unsorted; the dialog's list shows an empty entry followed by the names in alphabetical
    // order.
    user.installedPrinters = {"Zeta", "Alfa", "Ufficio"};
    user.expectPreview("Stampa fatture", [](TPrinter& job) {
        // Each call takes the next queued PRINT dialog, in the order the dialogs were queued.
        job.PRINTDIALOG(1);
        job.PRINTDIALOG(1);
        job.PRINTDIALOG(1);
    });
    // "Selezione" from 3 to 2 is refused on "a"; with "Tutte" the same
    // figures are not looked at.
    user.expectDialog("PRINT")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.ITEM(101)->items, (std::vector<std::string>{"", "Alfa", "Ufficio", "Zeta"}));
            EXPECT_EQ(asText(d.ITEM(101)->value), "Ufficio");
            // The "from" field stays disabled until range choice 3 is made.
            EXPECT_FALSE(d.enabled(d.indexOf(105)));
        })
        .choose(102, 3.0)
        .type(105, "4")
        .press(201)
        .expectMessage("Campo non valido.")
        .inspect([](Dialog& d) { EXPECT_EQ(d.focus(), d.indexOf(105)); })
        .type(105, "3")
        .type(106, "2")
        .press(201)
        .expectMessage("Campo non valido.")
        .inspect([](Dialog& d) { EXPECT_EQ(d.focus(), d.indexOf(106)); })
        .choose(102, 1.0)
        .press(201);
    // Two copies of pages 1 to 2 on another printer.
    user.expectDialog("PRINT").choose(101, std::string("Alfa")).choose(102, 3.0).type(105, "1").type(106, "2")
        .type(107, "2").press(201);
    // The page on view; a printer must be chosen.
    user.expectDialog("PRINT").choose(101, std::string()).choose(102, 2.0).press(201)
        .expectMessage("Campo non valido.").choose(101, std::string("Zeta")).press(201);
    STAMPATUTTE(file());
    user.finish();
    ASSERT_EQ(user.printed.size(), 3u);
    EXPECT_EQ(user.printed[0].printer, "Ufficio");
    EXPECT_EQ(user.printed[0].document, "Stampa fatture");
    // Page indices start at 0, so "Tutte" prints all three pages.
    EXPECT_EQ(user.printed[0].pages, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(user.printed[1].printer, "Alfa");
    // Collated copies: pages 1 to 2, twice, give 0, 1, 0, 1 rather than 0, 0, 1, 1.
    EXPECT_EQ(user.printed[1].pages, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(user.printed[2].pages, (std::vector<int>{1}));
    // The print-progress box counts on across copies.
    const std::vector<std::string> twoCopies = {"open print progress", "page 1", "page 2", "page 3", "page 4",
                                                "close"};
    // Expects the progress box to number the four pages of both copies in one run, not to restart
    // at each copy.
    EXPECT_NE(std::search(user.waitLog.begin(), user.waitLog.end(), twoCopies.begin(), twoCopies.end()),
              user.waitLog.end());
}

TEST_F(PrintJob, PrintButtonWithoutPrintersSaysSo) {
    // No printers are installed on the scripted user here, so the print button only shows the
    // message.
    user.expectPreview("Stampa fatture", [](TPrinter& job) { job.PRINTDIALOG(0); });
    user.expectMessage("Nessuna stampante installata nel sistema.");
    STAMPATUTTE(file());
    user.finish();
}

} // namespace
} // namespace vardo
