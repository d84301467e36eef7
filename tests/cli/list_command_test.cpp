/*
 * Runs the list command of the command-line tool as a separate process against an invoice file
 * built in SetUp, and compares its exit code, standard output and error text with what the
 * program's invoice window shows. SetUp writes four invoices, the last marked deleted, plus the
 * settings file beside them; each test then reads or alters that file before calling runCli.
 * Expected lines are either written out by hand, with amounts worked from the stored rates, or
 * rebuilt through the grid code itself (buildInvoiceIndex and invoiceRow). Refusals must leave
 * stdout empty and exit with 1; usage errors exit with 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/run_cli.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "invoice/invoice_grid.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/password.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/other_instance.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;

using Result = test::CliResult;
using test::runCli;

// Each test gets a fresh work folder and scripted user; file() names the invoice file without an
// extension.
class ListCommand : public ::testing::Test {
protected:
    // An invoice file written as the program writes it.
    void SetUp() override {
        // DBGEN creates the empty file from the invoice schema before DBOPEN can open it under the
        // alias FATT.
        DBGEN(file(), invoiceSchema());
        DBOPEN(true, file(), "FATT", false, false);
        add(1, "Verdi & C.", Date::ymd(2023, 12, 30), 1000, true, true);
        add(0, "Rossi", Date::ymd(2024, 2, 1), 123.45, false, false);
        add(7, "Bianchi", Date::ymd(2024, 1, 5), 0, false, false);
        add(2, "Cancellata", Date::ymd(2024, 1, 6), 10, false, false);
        // markDeleted acts on the current record, the one just appended, so the fourth invoice is
        // the deleted one and must not appear in any listing.
        db().current().markDeleted();
        // The file is closed before any test starts the command, which runs in another process.
        CLOSEALL();
        // The settings are saved beside the invoice file; RefusesWhatAnOpenRefuses shows that a
        // different CFG_0001 makes a file foreign, and APasswordMustBeGivenInCapitals replaces
        // CFG_9999 with an encrypted key.
        SettingsScope s;
        s.set("CFG_0001", std::string("KOBA_Software_VARDO!"));
        s.set("CFG_9999", std::string());
        SAVEINI("CFG_*", file() + ".CFG");
    }
    // Appends one invoice with a single amount line at fixed rates of 4, 22 and 20 percent; a paid
    // one also gets SALDATO and a DATAPAG2 of 31/01/2024, the second date of the payment column.
    void add(double number, const std::string& customer, Date date, double amount, bool paid, bool xml) {
        WorkArea& t = db().current();
        t.append();
        t.put("NUMERO", number);
        t.put("CLIENTE", customer);
        t.put("DATA", date);
        t.put("IMPOR01", amount);
        t.put("ALIQINPS", 4.0);
        t.put("ALIQIVA", 22.0);
        t.put("ALIQRA", 20.0);
        // With RITACC marked, the expected rows subtract 20 percent of the taxable amount.
        t.put("RITACC", std::string(1, kPaidMarker));
        t.put("PIVA", std::string("01234567897"));
        if (paid) {
            t.put("SALDATO", std::string(1, kPaidMarker));
            t.put("DATAPAG2", Date::ymd(2024, 1, 31));
        }
        t.put("XML", xml);
        t.commit();
    }
    // The command takes this extensionless path as well as the .DBF form used in
    // AFileHeldByAnInstanceIsReportedAtOnce.
    std::string file() const { return folder / "fatture"; }

    test::WorkFolder folder;
    test::ScriptedUser user;
};

// Right-aligns s in a field of width characters, as the amount columns are; width must not be
// smaller than s.size(), since the subtraction is unsigned.
std::string pad(const std::string& s, size_t width) { return std::string(width - s.size(), ' ') + s; }

TEST_F(ListCommand, PrintsTheGridInIndexOrderAndWritesNothing) {
    // Counts the folder's entries so the last check can show the command created no index or other
    // file beside the invoice file.
    auto before = std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator());
    Result r = runCli("elenco '" + file() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string blank8(8, ' '), none(17, ' ');
    // Twelve tab-separated fields per row: number, padded customer, date, six amounts
    // right-aligned in 17, a mark, two payment dates joined by three spaces, a mark. For Verdi:
    // 1000 plus 4% gives 40 and 1.040; 22% and 20% of 1.040 give 228,80 and 208; 1.040 + 228,80 −
    // 208 = 1.060,80. Rossi rounds 4,938 to 4,94. Bianchi's zero leaves every amount blank, and
    // the deleted fourth invoice is absent.
    const std::string expected =
        "1\tVerdi & C.                         \t30/12/2023\t" + pad("1.000,00", 17) + "\t" + pad("40,00", 17) +
        "\t" + pad("1.040,00", 17) + "\t" + pad("228,80", 17) + "\t" + pad("208,00", 17) + "\t" +
        pad("1.060,80", 17) + "\tx\t" + blank8 + "   31/01/2024\tx\n" +
        "P\tRossi                              \t01/02/2024\t" + pad("123,45", 17) + "\t" + pad("4,94", 17) +
        "\t" + pad("128,39", 17) + "\t" + pad("28,25", 17) + "\t" + pad("25,68", 17) + "\t" +
        pad("130,96", 17) + "\t \t" + blank8 + "   " + blank8 + "\t \n" +
        // Number 0 ("P") sorts before 7 in its year.
        "7\tBianchi                            \t05/01/2024\t" + none + "\t" + none + "\t" + none + "\t" + none +
        "\t" + none + "\t" + none + "\t \t" + blank8 + "   " + blank8 + "\t \n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), before);
}

// Tab, CR and LF written into a customer name must each become a space, so "Neri\tSpa\r\nsede"
// lists as "Neri Spa  sede" and the output keeps three lines of twelve fields.
TEST_F(ListCommand, TabsAndLineEndsInAFieldKeepOneLinePerInvoice) {
    DBOPEN(true, file(), "FATT", false, false);
    // goTop picks the first record in the area's current order; which invoice is renamed doesn't
    // matter, since every line is checked.
    db().current().goTop();
    db().current().put("CLIENTE", std::string("Neri\tSpa\r\nsede"));
    CLOSEALL();
    Result r = runCli("elenco '" + file() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    // Splits on LF only; text after the last LF is not collected, so a missing final line end also
    // shows up as too few lines.
    for (size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(r.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 11) << line;
    EXPECT_NE(r.out.find("Neri Spa  sede"), std::string::npos) << r.out;
}

// More invoices than one read of the file takes, with accented names, credit
// notes and deleted ones: every line is the window's row of that invoice, in
// the window's order.
TEST_F(ListCommand, ManyInvoicesListAsTheWindowShowsThem) {
    DBOPEN(true, file(), "FATT", false, false);
    // Numbers repeat every 37 and years every 4, so i = 0 and i = 148 both give number 0 in 2020,
    // and the index order must settle duplicates as the window does.
    for (int i = 0; i < 600; ++i) {
        // Every fifth amount (i % 5 == 0) is negative, a credit note; amounts like i * 1234.565 +
        // 0.005 carry a third decimal, so the command must round as the grid does. Days stay
        // within 1..28, so every date is valid.
        add(i % 37, (i % 3 ? "Società Però n. "_cp : "Ditta \x80 ") + std::to_string(i), Date::ymd(2020 + i % 4, 1 + i % 12, 1 + i % 28),
            (i % 5 ? 1 : -1) * (i * 1234.565 + 0.005), i % 2, i % 3 == 0);
        // Deletes the record just written for i = 0, 7, …, 595: 86 records in all.
        if (i % 7 == 0) db().current().markDeleted();
    }
    CLOSEALL();
    Result r = runCli("elenco '" + file() + "'");
    EXPECT_EQ(r.code, 0) << r.err;

    std::string expected;
    // The expected text comes from the same grid code the window uses, read only after the command
    // has finished.
    DBOPEN(true, file(), "FATT", true, true);
    buildInvoiceIndex(file(), true);
    for (WorkArea& t = db().current(); !t.eof(); t.skip()) {
        const InvoiceRow row = invoiceRow();
        std::string line;
        // All columns but the last are printed; a bitmap column holding "SELECT" lists as x, any
        // other value as a space.
        for (int c = 0; c < kInvoiceColumns - 1; ++c) {
            if (c > 0) line += '\t';
            line += kInvoiceColumnSpecs[static_cast<size_t>(c)].bitmap ? (row[c] == "SELECT" ? "x" : " ") : row[c];
        }
        // The grid text is in the single-byte code page while the command prints UTF-8, so each
        // expected line is converted.
        expected += cp1252ToUtf8(line) + "\n";
    }
    CLOSEALL();
    // The 3 live SetUp invoices plus 600 − 86 = 514 new ones give 517 lines.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3 + 600 - 86);
    EXPECT_EQ(r.out, expected);
}

// A record between the first and the last that does not begin with its
// deletion flag means the records are not where the header says: nothing is
// listed, not even the lines before it.
TEST_F(ListCommand, ARecordWithoutItsDeletionFlagRefusesTheFile) {
    // The whole DBF is read, one byte is changed in place and the bytes are written back, so the
    // header still describes four records.
    std::string bytes = test::readFileBytes(folder / "FATTURE.DBF");
    bytes[1858 + 1225] = 'X'; // the second of four
    test::writeFileBytes(folder / "FATTURE.DBF", bytes);
    Result r = runCli("elenco '" + file() + "'");
    // Exit 1 with empty stdout: the file is refused before a single line is printed, and the
    // message names the .DBF path although the argument had no extension.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Il file " + folder / "FATTURE.DBF" + " risulta corrotto.\n");
}

TEST_F(ListCommand, RefusesWhatAnOpenRefuses) {
    // altro is a byte copy of the invoice file, so only its settings, with a different CFG_0001,
    // make it foreign.
    test::writeFileBytes(folder / "altro.DBF", test::readFileBytes(folder / "FATTURE.DBF"));
    test::writeFileBytes(folder / "altro.CFG", "[Vars]\r\nCFG_0001=CALTRO\r\n");
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"'" + file() + ".ADBF'", "Sono ammessi solo file con estensione DBF.\n"},
        {"'" + folder / "manca" + "'", "Il file specificato non esiste o è incompleto.\n"},
        {"'" + folder / "altro" + "'", "Il file specificato non è di Vardo!.\n"},
        {"'" + file() + "' >/dev/full", "Impossibile scrivere il risultato.\n"},
    };
    // /dev/full opens but fails every write, so the last case checks that an output error is
    // reported with exit 1.
    for (const auto& c : cases) {
        Result r = runCli("elenco " + c.arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(ListCommand, APasswordMustBeGivenInCapitals) {
    SettingsScope s;
    s.load(file() + ".CFG");
    // The key is stored encrypted and padded to ten characters; CHIAVE without the padding is
    // accepted, while an empty, lower-case or different word is refused.
    s.set("CFG_9999", CRYPT("CHIAVE    "));
    SAVEINI("CFG_*", file() + ".CFG");
    for (const char* wrong : {"", "chiave", "ALTRA"}) {
        Result r = runCli("elenco '" + file() + "' " + wrong);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "Password non corretta.\n");
    }
    EXPECT_EQ(runCli("elenco '" + file() + "' CHIAVE").code, 0);
}

TEST_F(ListCommand, AFileHeldByAnInstanceIsReportedAtOnce) {
    // OtherInstance keeps the DBF open with exclusive sharing for the rest of the test; the
    // argument here carries the .DBF extension.
    test::OtherInstance holder(folder / "FATTURE.DBF", os::File::Share::Exclusive);
    Result r = runCli("elenco '" + file() + ".DBF'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Il file specificato è\nattualmente utilizzato\nda un altro utente.\n");
}

TEST_F(ListCommand, ExplainsItselfInItalian) {
    // The help text promises exit 2 for a wrong command or arguments; an unknown command (elenca)
    // is that case, with the usage on stderr.
    Result help = runCli("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Uso: vardo-cli elenco FILE [PASSWORD]"), std::string::npos);
    EXPECT_NE(help.out.find("oppure con 2 se il comando o i suoi argomenti non sono quelli indicati"),
              std::string::npos);
    Result wrong = runCli("elenca x");
    EXPECT_EQ(wrong.code, 2); // as the help says
    EXPECT_NE(wrong.err.find("Uso: vardo-cli"), std::string::npos);
}

} // namespace
} // namespace vardo
