/*
 * Runs the pdf command of the command-line tool and inspects the PDF it writes with pdfinfo,
 * pdftotext and pdffonts, started through commandOutput. SetUp builds five invoices, one numbered
 * 0, one from 2023 already paid and one deleted, and saves the settings file; tests then print one
 * invoice, all of them, or check refusals. info and text return "" when the tool fails, so a
 * missing PDF fails the comparisons instead of throwing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/run_cli.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "store/engine.h"
#include "store/password.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::commandOutput;
using test::runCli;

// An invoice file of four live invoices (one numbered 0, one of another year)
// and a deleted one.
class PdfCommand : public ::testing::Test {
protected:
    void SetUp() override {
        DBGEN(file(), invoiceSchema());
        DBOPEN(true, file(), "FATT", false, false);
        add(12, "Rossi Srl", Date::ymd(2024, 3, 5), false);
        add(0, "Proforma", Date::ymd(2024, 3, 6), false);
        add(3, "Verdi Spa", Date::ymd(2023, 11, 2), true);
        add(13, "Neri", Date::ymd(2024, 4, 1), false);
        add(14, "Cancellata", Date::ymd(2024, 4, 2), false);
        db().current().markDeleted();
        CLOSEALL();
        SettingsScope s;
        s.set("CFG_0001", std::string("KOBA_Software_VARDO!"));
        s.set("CFG_9999", std::string());
        SAVEINI("CFG_*", file() + ".CFG");
    }
    // Every invoice has one 1000 line at 4, 22 and 20 percent, so each page shows 40 contribution,
    // 1.040 taxable, 228,80 VAT, 1.268,80 gross, 208 withheld and 1.060,80 due; paid ones get
    // SALDATO and DATAPAG 31/01/2024.
    void add(double number, const std::string& customer, Date date, bool paid) {
        WorkArea& t = db().current();
        t.append();
        t.put("NUMERO", number);
        t.put("INTESTAZ", customer);
        t.put("DATA", date);
        t.put("DESCR01", std::string("Consulenza"));
        t.put("IMPOR01", 1000.0);
        t.put("ALIQINPS", 4.0);
        t.put("ALIQIVA", 22.0);
        t.put("ALIQRA", 20.0);
        t.put("RITACC", std::string(1, kPaidMarker));
        t.put("PIVA", std::string("01234567897"));
        if (paid) {
            t.put("SALDATO", std::string(1, kPaidMarker));
            t.put("DATAPAG", Date::ymd(2024, 1, 31));
        }
        t.commit();
    }
    std::string file() const { return folder / "fatture"; }
    std::string pdf() const { return folder / "out/fattura.pdf"; }
    // Finds "key:" in pdfinfo's output and returns the rest of that line after the padding spaces;
    // for Title that is the whole title, inner spaces included.
    std::string info(const std::string& key) const {
        const std::string all = commandOutput("pdfinfo '" + pdf() + "'");
        const size_t at = all.find(key + ":");
        if (at == std::string::npos) return "";
        const size_t start = all.find_first_not_of(' ', at + key.size() + 1);
        return all.substr(start, all.find('\n', start) - start);
    }
    // -layout keeps the page's columns in the text, and "-" sends it to stdout.
    std::string text() const { return commandOutput("pdftotext -layout '" + pdf() + "' -"); }

    test::WorkFolder folder;
    test::ScriptedUser user;
};

TEST_F(PdfCommand, OneInvoiceAsThePreviewShowsIt) {
    // The out folder is created before counting, so a PDF written inside it leaves the folder's
    // entry count unchanged.
    fs::create_directory(folder / "out");
    const auto before = std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator());
    auto r = runCli("pdf '" + file() + "' 12 -o '" + pdf() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(info("Pages"), "1");
    // The title writes the date with dashes, while the page text uses slashes.
    EXPECT_EQ(info("Title"), "Fattura n. 12 del 05-03-2024");
    EXPECT_EQ(info("Page size"), "595 x 842 pts (A4)");
    const std::string page = text();
    // On the invoice the withholding carries its minus sign, and 1.268,80 is 1.040 plus 228,80
    // VAT.
    for (const char* shown : {"Rossi Srl", "FATTURA N. 12", "05/03/2024", "1.000,00", "40,00", "1.040,00",
                              "228,80", "1.268,80", "-208,00", "1.060,80", "\xE2\x82\xAC"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    // For this unpaid invoice no payment state is printed at all, not even NON ANCORA PAGATA,
    // which the all-invoices print does show.
    EXPECT_EQ(page.find("PAGATA"), std::string::npos);
    // The fonts travel with the file.
    const std::string fonts = commandOutput("pdffonts '" + pdf() + "'");
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    // The column offset of the emb heading; each font row below the dashed separator must read yes
    // at that offset.
    const size_t embedded = fonts.find("emb"); // in the heading, the first line
    // Starts at the first dashes, and the first getline consumes that separator line.
    std::istringstream lines(fonts.substr(fonts.find("\n---") + 1));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) EXPECT_EQ(line.substr(embedded, 3), "yes") << fonts;
    // Nothing is written beside the invoice file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), before);
}

TEST_F(PdfCommand, EveryNumberedInvoiceWithItsPaymentState) {
    fs::create_directory(folder / "out");
    auto r = runCli("pdf '" + file() + "' tutte -o '" + pdf() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // Three pages: number 0 and the deleted 14 are left out, leaving 3, 12 and 13.
    EXPECT_EQ(info("Pages"), "3");
    EXPECT_EQ(info("Title"), "Stampa fatture");
    const std::string pages = text();
    // In the window's order: by year, then number.
    const size_t first = pages.find("Verdi Spa"), second = pages.find("Rossi Srl"), third = pages.find("Neri");
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(pages.find("PAGATA IL: 31/01/2024"), std::string::npos);
    EXPECT_NE(pages.find("NON ANCORA PAGATA"), std::string::npos);
    EXPECT_EQ(pages.find("Proforma"), std::string::npos);
    EXPECT_EQ(pages.find("Cancellata"), std::string::npos);

    // --anno 2023 keeps only Verdi; the same output path is written again.
    r = runCli("pdf '" + file() + "' tutte --anno 2023 -o '" + pdf() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(info("Pages"), "1");
}

// 12 with --anno 2023 is not found because 12 exists only in 2024; 14 exists but is deleted; 0 is
// refused as a number even though invoice 0 is in the file.
TEST_F(PdfCommand, RefusesWithAReasonAndWritesNothing) {
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"99 CHIAVE", "Fattura n. 99 non trovata.\n"},
        {"12 CHIAVE --anno 2023", "Fattura n. 12 non trovata.\n"},
        {"14 CHIAVE", "Fattura n. 14 non trovata.\n"},
        {"0 CHIAVE", "Numero di fattura non valido: 0.\n"},
        {"dodici CHIAVE", "Numero di fattura non valido: dodici.\n"},
        {"tutte CHIAVE --anno 2022", "Nessuna fattura da stampare.\n"},
        {"12", "Password non corretta.\n"},
        {"12 ALTRA", "Password non corretta.\n"},
        {"12 CHIAVE -o '" + folder / "manca/x.pdf" + "'",
         "Impossibile scrivere il file " + folder / "manca/x.pdf" + ".\n"},
    };
    fs::create_directory(folder / "out");
    SettingsScope s;
    s.load(file() + ".CFG");
    // From here the file needs CHIAVE, so a missing or different password is refused.
    s.set("CFG_9999", CRYPT("CHIAVE    "));
    SAVEINI("CFG_*", file() + ".CFG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Adds the default output path unless the case names its own, so every refusal is checked
        // against pdf(), which must never appear.
        const std::string output = c.arguments.find("-o") == std::string::npos ? " -o '" + pdf() + "'" : "";
        auto r = runCli("pdf '" + file() + "' " + c.arguments + output);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(fs::exists(pdf()));
    }
    // Without an output file the tool only says how it is used.
    auto r = runCli("pdf '" + file() + "' 12 CHIAVE");
    // With no -o the arguments are incomplete, so the tool exits with 2 and prints its usage.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("vardo-cli pdf FILE NUMERO|tutte"), std::string::npos);
}

} // namespace
} // namespace vardo
