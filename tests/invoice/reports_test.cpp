/*
 * Tests the report and deletion commands of an invoice-file window: the search report, the totals
 * report and "Elimina fattura...". The fixture creates a fresh invoice file in SetUp, writes
 * invoices straight into its work area, then drives the window's menus or calls the report
 * functions directly. Every dialog or message the run should raise is queued on the scripted user
 * before the command starts, and finish() checks that none is left over. Expected reports are
 * rebuilt from fixed-width fields joined by CRLF.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "app/invoice_window.h"
#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "invoice/numbering.h"
#include "invoice/report_commands.h"
#include "invoice/reports.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/program.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::Program;

// One invoice as add() writes it. Number 0 is an unnumbered invoice, which the search and totals
// tests expect to be left out. An empty vatNumber is expected to carry no VAT.
struct Invoice {
    double number;
    std::string customer;
    std::string date;
    double amount = 100;
    bool paid = false;
    std::string line4 = {};          // DESCR04
    std::string vatNumber = "01234567897";
    bool withholding = false;
};

// Right-aligned in a field of that width.
std::string right(const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; }

// The search report's first line, 112 characters: 12 + 33 + 4 + 12 + 10 + 16 + 3 + 14 + 5 + 2 + 1.
const std::string kSearchHeader = " N.  CLIENTE" + std::string(33, ' ') + "DATA" + std::string(12, ' ') +
                                  "IMPONIBILE" + std::string(16, ' ') + "IVA" + std::string(14, ' ') + "NETTO" +
                                  std::string(2, ' ') + "S";

// An invoice-file window on a new file, the way a person has it open.
class Reports : public ::testing::Test {
protected:
    // Each test starts with one window open on this file, which window() takes as the front
    // window.
    void SetUp() override { p.createInvoiceFile(file()); }

    std::string file() { return p.folder / "fatture"; }
    InvoiceWindow& window() { return *p.frame->windows().front(); }
    // Selecting the window first makes db().current() this file's work area even after a test has
    // switched to another table.
    WorkArea& table() {
        window().select();
        return db().current();
    }
    // Appends and commits one record with fixed rates (INPS 4%, VAT 22%, withholding 20%). For an
    // amount of 1000: INPS 40, taxable 1040, VAT 228,80, withholding 208, net 1060,80.
    void add(const Invoice& i) {
        WorkArea& t = table();
        t.append();
        t.put("NUMERO", i.number);
        t.put("CLIENTE", i.customer);
        t.put("DATA", Date::fromDmy(i.date));
        t.put("IMPOR01", i.amount);
        t.put("DESCR04", i.line4);
        t.put("PIVA", i.vatNumber);
        t.put("ALIQINPS", 4.0);
        t.put("ALIQIVA", 22.0);
        t.put("ALIQRA", 20.0);
        // Paid and withholding are single-marker fields, left blank when false.
        if (i.paid) t.put("SALDATO", std::string(1, kPaidMarker));
        if (i.withholding) t.put("RITACC", std::string(1, kPaidMarker));
        t.commit();
    }
    void addAll(std::initializer_list<Invoice> invoices) {
        for (const Invoice& i : invoices) add(i);
    }
    // Marks the current record deleted; right after add() that is the invoice just appended.
    void deleteCurrent() {
        table().markDeleted();
        table().commit();
    }
    // A command of the window's menus, as the person picks it.
    void pick(const std::string& item) { test::pickMenuItem(window().window, item); }
    // The report a dialog shows, with its caption.
    std::pair<std::string, std::string> shown(const std::string& templateName, const std::function<void()>& run) {
        // The dialog expectation is registered before run() so the report's dialog meets it. The
        // report sits in a multi-line Consolas control 101, and button 201 ("&Chiudi") closes it.
        std::string caption, text;
        p.user.expectDialog(templateName)
            .inspect([&](Dialog& d) {
                caption = d.caption;
                text = asText(d.ITEM(101)->value);
                EXPECT_EQ(d.ITEM(101)->kind, ControlKind::MultiLine);
                EXPECT_EQ(d.ITEM(101)->font, "Consolas");
                EXPECT_EQ(d.ITEM(201)->label, "&Chiudi");
            })
            .press(201);
        run();
        return {caption, text};
    }
    // The invoice numbers a search lists, in their order.
    std::vector<int> found(const SearchCriteria& criteria) {
        // Skips the header and the first dashed line, then reads the first three characters of
        // each row as the number until the closing dashes. For an empty search the start already
        // points at the dashes, giving an empty list.
        std::vector<int> numbers;
        std::string text = searchReport(criteria).text;
        for (size_t at = text.find("\r\n", text.find("\r\n") + 2) + 2; text.compare(at, 3, "---") != 0;
             at = text.find("\r\n", at) + 2)
            numbers.push_back(std::stoi(text.substr(at, 3)));
        return numbers;
    }

    Program p;
};

// Invoice 0 is unnumbered and invoice 3 is deleted, so only 2 and 1 are listed. Bianchi's empty
// date puts it first. Bianchi has no VAT number: 100 + 4 INPS = 104, with no VAT. The totals are
// 1040 + 104 = 1144 taxable and 1060,80 + 104 = 1164,80 net.
TEST_F(Reports, SearchReportIsLaidOutInInvoiceOrderWithItsTotals) {
    addAll({{1, "ROSSI", "10/01/2025", 1000, true, {}, "01234567897", true},
            {0, "Proforma", "11/01/2025"},
            {2, "Bianchi", "", 100, false, {}, ""},
            {3, "Cancellata", "12/01/2025"}});
    deleteCurrent();
    table().goTop();
    // Moving off the top record makes the check below meaningful: the report must restore a
    // position that is not the first.
    table().skip(); // the selected invoice, which the report must not move
    const uint32_t selected = table().recno();
    const std::string ordered = table().orderKey();
    // Cleared so that only the wait box opened by the report itself is checked.
    p.user.waitLog.clear();

    auto [caption, text] = shown("RICERCA2", [&] { RICERCA2(file(), {}); });

    EXPECT_EQ(caption, "Ricerca [2]");
    EXPECT_EQ(kSearchHeader.size(), 112u);
    const std::string dashes(112, '-');
    // An empty date leaves eight blanks, so its line is two characters shorter.
    EXPECT_EQ(text, kSearchHeader + "\r\n" + dashes + "\r\n" +
                        "  2  Bianchi" + std::string(28, ' ') + "  " + std::string(8, ' ') + "  " +
                        right("104,00", 17) + "  " + std::string(17, ' ') + "  " + right("104,00", 17) + "   \r\n" +
                        "  1  ROSSI" + std::string(30, ' ') + "  10/01/2025  " + right("1.040,00", 17) + "  " +
                        right("228,80", 17) + "  " + right("1.060,80", 17) + "  x\r\n" + dashes + "\r\n" +
                        std::string(42, ' ') + "TOTALE:" + std::string(5, ' ') + right("1.144,00", 17) + "  " +
                        right("228,80", 17) + "  " + right("1.164,80", 17));
    // The report shows one wait box and closes it. It leaves the record, the order and the count
    // of open orders as they were.
    EXPECT_EQ(p.user.waitLog, (std::vector<std::string>{"open Attendere: Elaborazione in corso...", "close"}));
    EXPECT_EQ(table().recno(), selected);
    EXPECT_EQ(table().orderKey(), ordered);
    EXPECT_EQ(table().orderCount(), 1);
}

// No invoice matches "Nessuno". The caption counts 0 rows, and the total columns are blank over
// their full width rather than zeros.
TEST_F(Reports, AnEmptySearchHasBlankTotals) {
    add({1, "ROSSI", "10/01/2025"});
    auto [caption, text] = shown("RICERCA2", [&] { RICERCA2(file(), {.customer = "Nessuno"}); });
    EXPECT_EQ(caption, "Ricerca [0]");
    const std::string dashes(112, '-');
    EXPECT_EQ(text, kSearchHeader + "\r\n" + dashes + "\r\n" + dashes + "\r\n" + std::string(42, ' ') + "TOTALE:" +
                        std::string(5 + 17 + 2 + 17 + 2 + 17, ' '));
}

// Invoice 0 matches several texts but never appears. Invoice 6 has an empty date, so it sorts
// first and falls before any "to" day. "Rossini" shows that a customer must match as a whole name,
// not as a prefix.
TEST_F(Reports, SearchSelectsByEveryCriterionAndTakesTextsLiterally) {
    addAll({{1, "ROSSI", "28/02/2025"},
            {2, "Rossi", "01/03/2025", 100, true, "CONSULENZA TECNICA"},
            {3, "Rossini", "15/03/2025", 100, false, "Progetto \"Alfa\" e varianti"},
            {4, "D'Angelo", "31/03/2025", 100, true, " TECNICA"},
            {5, "Bianchi", "01/04/2025", 100, false, "a\" .OR. \"b"},
            {0, "Proforma", "10/03/2025", 100, true, "CONSULENZA"},
            {6, "Verdi", "", 100, false}});
    // what names the case in a failure message; numbers lists the invoices expected in report
    // order.
    struct Case {
        const char* what;
        SearchCriteria criteria;
        std::vector<int> numbers;
    } cases[] = {
        {"no criteria: every numbered invoice, year and number order", {}, {6, 1, 2, 3, 4, 5}},
        {"both end days included", {.from = Date::ymd(2025, 3, 1), .to = Date::ymd(2025, 3, 31)}, {2, 3, 4}},
        {"from a day on", {.from = Date::ymd(2025, 3, 31)}, {4, 5}},
        {"up to a day, the empty date before every day", {.to = Date::ymd(2025, 2, 28)}, {6, 1}},
        {"a customer in any case, the whole name only", {.customer = "rossi"}, {1, 2}},
        {"a customer name holding an apostrophe", {.customer = "D'Angelo"}, {4}},
        {"a description in any case, in any line", {.description = "consulenza"}, {2}},
        {"a description of blanks sets no condition", {.description = std::string(65, ' ')}, {6, 1, 2, 3, 4, 5}},
        {"leading blanks of the description count", {.description = " tecnica"}, {2, 4}},
        {"a description holding quotation marks", {.description = "\"alfa\""}, {3}},
        {"expression syntax is only text", {.description = "a\" .OR. \"b"}, {5}},
        {"paid only", {.paid = true}, {2, 4}},
        {"unpaid only", {.paid = false}, {6, 1, 3, 5}},
        {"all together", {.from = Date::ymd(2025, 3, 1), .customer = "ROSSI", .description = "tecnica", .paid = true},
         {2}},
    };
    // One failing case does not stop the others from being checked.
    for (const Case& c : cases) EXPECT_EQ(found(c.criteria), c.numbers) << c.what;
}

// Only invoice 2 meets every criterion. Invoice 1 is before the from date, 3 is unpaid, and 4 has
// another customer.
TEST_F(Reports, SearchDialogAsksForTheCriteriaAndShowsWhatMeetsThem) {
    addAll({{1, "ROSSI", "28/02/2025", 100, true, "Consulenza tecnica"},
            {2, "Rossi", "01/03/2025", 100, true, "CONSULENZA TECNICA"},
            {3, "ROSSI", "02/03/2025", 100, false, "consulenza"},
            {4, "Bianchi", "03/03/2025", 100, true, "consulenza"}});
    {
        // The customer archive, written out of order: the list comes in name order.
        const int invoices = db().currentNumber();
        // Creates and opens the customer archive that fills the customer list 103. The invoice
        // work area is selected again afterwards so the search runs on the invoices.
        DBGEN("CLIENTI", customerSchema());
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        for (const char* name : {"ROSSI", "Bianchi", "D'Angelo"}) {
            db().current().append();
            db().current().put("RAGSOC", std::string(name));
            db().current().commit();
        }
        DBCLOSE();
        db().select(invoices);
    }
    // The same criteria passed straight to searchReport give the text the dialog-driven search
    // must reproduce.
    const std::string expected = searchReport({.from = Date::ymd(2025, 3, 1),
                                               .customer = "ROSSI",
                                               .description = "consulenza",
                                               .paid = true})
                                     .text;
    // Guards against a vacuous comparison: the expected report must actually list invoice 2.
    ASSERT_NE(expected.find("  2  Rossi"), std::string::npos);

    // Field 104 starts as 65 blanks and the paid choice 105 starts undefined. An impossible date
    // is refused with a message, and the dialog stays open for another try. Setting 105 to false
    // and then true leaves it at paid only.
    p.user.expectDialog("RICERCA")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.caption, "Ricerca");
            EXPECT_EQ(d.ITEM(103)->items, (std::vector<std::string>{"Bianchi", "D'Angelo", "ROSSI"}));
            EXPECT_EQ(asText(d.ITEM(103)->value), "");
            EXPECT_EQ(asText(d.ITEM(104)->value), std::string(65, ' '));
            EXPECT_EQ(valueType(d.ITEM(105)->value), 'U');
        })
        .type(101, "31/02/2025")
        .press(201)
        .expectMessage("Data non valida.")
        .type(101, "01/03/2025")
        .choose(103, std::string("ROSSI"))
        .type(104, "consulenza")
        .choose(105, false)
        .choose(105, true)
        .press(201);
    auto [caption, text] = shown("RICERCA2", [&] { pick("Ricerca fatture"); });
    EXPECT_EQ(caption, "Ricerca [1]");
    EXPECT_EQ(text, expected);

    // Cancelling asks nothing and searches nothing.
    p.user.expectDialog("RICERCA").type(104, "altro").press(202);
    pick("Ricerca fatture");
    p.user.finish();
}

// The folder does not exist. Only the message is queued, so a report dialog shown here would fail
// the test.
TEST_F(Reports, SearchOnAMissingDriveSaysSoAndShowsNothing) {
    add({1, "ROSSI", "10/01/2025"});
    p.user.expectMessage("Disco non pronto.");
    RICERCA2(p.folder / "manca/fatture", {});
}

// Header and dash line of the totals report, each ending in a blank before the CRLF.
const std::string kTotalsHeader =
    "CLIENTE" + std::string(42, ' ') + "RA" + std::string(10, ' ') + "TOTALE \r\n" + std::string(67, '-') + " \r\n";

// Six labels padded to 50, three blanks, then each amount right-aligned in 14. Lines are joined by
// CRLF with none after the last.
std::string totalLines(const std::array<const char*, 6>& amounts) {
    const char* labels[] = {"Totale importo", "Totale INPS", "Totale imponibile", "Totale IVA", "Totale R.A.",
                            "Totale fatturato"};
    std::string out;
    for (size_t i = 0; i < 6; ++i)
        out += (i ? "\r\n" : "") + padRight(labels[i], 50) + "   " + right(amounts[i], 14);
    return out;
}

// Lines follow customer names in case-blind order, with ties kept in invoice order, and a line
// covers a run of one spelling. Invoices 1 and 4 are both "Rossi" but get two lines because ROSSI
// 3 lies between them. Total: 1352 + 274,56 VAT - 208 withholding = 1418,56. The 500 of the
// unnumbered invoice counts nowhere.
TEST_F(Reports, TotalsGroupEachSpellingOfACustomerInNameOrder) {
    addAll({{1, "Rossi", "10/01/2025", 1000, false, {}, "01234567897", true},
            {2, "Bianchi", "11/01/2025", 100, false, {}, ""},
            {3, "ROSSI", "12/01/2025", 100},
            {4, "Rossi", "13/01/2025", 100},
            {0, "Proforma", "14/01/2025", 500}});
    table().goTop();
    const uint32_t selected = table().recno();
    p.user.waitLog.clear();

    auto [caption, text] = shown("TOTALI", [&] { pick("Mostra totali"); });

    EXPECT_EQ(caption, "Totali");
    // Rossi 1: 1.000 + 40 INPS + 228,80 VAT - 208 withholding; each other 100 + 4 + 22,88.
    EXPECT_EQ(text, kTotalsHeader + padRight("Bianchi", 35) + "  " + std::string(14, ' ') + "  " + right("104,00", 14) +
                        "\r\n" + padRight("Rossi", 35) + "  " + right("208,00", 14) + "  " + right("1.060,80", 14) +
                        "\r\n" + padRight("ROSSI", 35) + "  " + std::string(14, ' ') + "  " + right("126,88", 14) +
                        "\r\n" + padRight("Rossi", 35) + "  " + std::string(14, ' ') + "  " + right("126,88", 14) +
                        "\r\n\r\n" +
                        totalLines({"1.300,00", "52,00", "1.352,00", "274,56", "208,00", "1.418,56"}));
    EXPECT_EQ(p.user.waitLog, (std::vector<std::string>{"open Attendere: Elaborazione in corso...", "close"}));
    EXPECT_EQ(table().recno(), selected);
}

// Setting CFG_ART1 in the file's .CFG before the invoice is added makes the file flat-rate. The
// VAT total becomes 0 and the net is 1040 - 208 = 832.
TEST_F(Reports, TotalsOfAFlatRateFileCountNoVat) {
    {
        // The braces end the settings scope before the window goes on using the file.
        SettingsScope s;
        s.load(file() + ".CFG");
        s.set("CFG_ART1", true);
        SAVEINI("CFG_*", file() + ".CFG");
    }
    add({1, "Rossi", "10/01/2025", 1000, false, {}, "01234567897", true});
    auto [caption, text] = shown("TOTALI", [&] { pick("Mostra totali"); });
    EXPECT_EQ(text, kTotalsHeader + padRight("Rossi", 35) + "  " + right("208,00", 14) + "  " + right("832,00", 14) +
                        "\r\n\r\n" + totalLines({"1.000,00", "40,00", "1.040,00", "0,00", "208,00", "832,00"}));
    // The grid still shows the invoice's VAT.
    double vat = 0;
    table().goTop();
    // TOTALE still computes the record's own VAT, 22% of 1040.
    TOTALE(true, false, &vat);
    EXPECT_DOUBLE_EQ(vat, 228.80);
}

// Unnumbered invoices give no customer lines, and the totals show zeros, not the blanks of an
// empty search.
TEST_F(Reports, TotalsOfOnlyUnnumberedInvoicesAreZero) {
    addAll({{0, "Proforma", "10/01/2025"}, {0, "Altra", "11/01/2025"}});
    auto [caption, text] = shown("TOTALI", [&] { pick("Mostra totali"); });
    EXPECT_EQ(text, kTotalsHeader + "\r\n" + totalLines({"0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
}

const char* const kOnlyTheLast = "E' possibile cancellare solamente l'ultima fattura.";
const char* const kConfirm = "Confermi la cancellazione?";

TEST_F(Reports, OnlyTheLastInvoiceCanBeDeletedSoNumbersKeepNoGaps) {
    addAll({{11, "Rossi", "10/01/2025"}, {12, "Verdi", "11/01/2025"}, {13, "Bianchi", "12/01/2025"}});
    GridSource& grid = *window().window.grid->source;
    // Scans from the top; a number not in the file leaves the table at eof.
    auto selectNumber = [&](double number) {
        WorkArea& t = table();
        for (t.goTop(); !t.eof() && t.number("NUMERO") != number;) t.skip();
    };

    // Invoice 12 is not the last, so only the refusal appears and no confirmation is asked.
    selectNumber(12);
    p.user.expectMessage(kOnlyTheLast);
    pick("Elimina fattura...");
    selectNumber(13);
    p.user.expectMessage(kConfirm, BTN_CANCEL);
    pick("Elimina fattura...");
    EXPECT_EQ(grid.rowCount(), 3);

    // Deleting 13 first makes 12 the last, so it can go next.
    for (double number : {13, 12}) {
        selectNumber(number);
        p.user.expectMessage(kConfirm, BTN_OK);
        pick("Elimina fattura...");
        // Gone from the grid at once; nothing follows the last invoice.
        EXPECT_EQ(grid.rowCount(), number == 13 ? 2 : 1);
        EXPECT_EQ(grid.currentRow(), -1);
    }
    p.user.finish();
    // The last invoice is 11 again, so the next new invoice gets 12.
    table().goBottom();
    EXPECT_EQ(table().number("NUMERO"), 11);
    // PROSNUM gives the next number after the last remaining invoice.
    EXPECT_EQ(PROSNUM(), 12);
    // Opened again, the file holds invoice 11 alone.
    p.frame->closeAll();
    // Reopening through the Open dialog shows that the deletions reached the file.
    p.user.expectOpenFile("Apri", file() + ".DBF");
    p.frame->commands.openFile(*p.frame);
    EXPECT_EQ(table().recordCount(), 1u);
}

// An unnumbered invoice leaves no gap in the numbering, so it is deletable from the middle.
TEST_F(Reports, AnUnnumberedInvoiceCanBeDeletedFromTheMiddle) {
    addAll({{1, "Rossi", "10/12/2024"}, {0, "Proforma", "10/01/2025"}, {2, "Verdi", "11/01/2025"}});
    GridSource& grid = *window().window.grid->source;
    table().goTop();
    table().skip();
    ASSERT_EQ(table().number("NUMERO"), 0);
    p.user.expectMessage(kConfirm, BTN_OK);
    pick("Elimina fattura...");
    EXPECT_EQ(grid.rowCount(), 2);
    // The selection moves on to the invoice that followed.
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(table().number("NUMERO"), 2);
}

// With no invoices, each command gives one 440 beep and no dialog or message.
TEST_F(Reports, TotalsAndDeletionBeepOnAnEmptyFile) {
    pick("Mostra totali");
    pick("Elimina fattura...");
    EXPECT_EQ(p.user.beeps, (std::vector<int>{440, 440}));
}

} // namespace
} // namespace vardo
