/*
 * Checks that the ricerca and totali commands of the command-line tool print exactly the text the
 * program's search and totals dialogs show for the same file and criteria. A Program harness
 * builds a file of four invoices; dialogText drives a GUI command with the scripted user and
 * captures control 101's text, and the tool is then run as a child process with matching options
 * after the program has closed its files. printed turns the dialog text into the tool's output
 * form. A second test covers bad dates and values, write failures, usage errors with exit 2 and a
 * file the program holds open.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "invoice/amounts.h"
#include "invoice/report_commands.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "support/program.h"
#include "cli/run_cli.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::runCli;

// A word for the shell, whatever it holds.
std::string quoted(const std::string& text) {
    // Each single quote becomes '\'', closing the quoted word, adding an escaped quote and
    // reopening it: d'angelo turns into 'd'\''angelo'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the tool prints for a text of the program: UTF-8, LF, a final line end.
std::string printed(const std::string& text) {
    // Converts to UTF-8, drops every CR so CRLF becomes LF, and adds one final LF.
    std::string out;
    for (char c : cp1252ToUtf8(text))
        if (c != '\r') out += c;
    return out + "\n";
}

size_t entries(const std::string& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class ReportCommands : public ::testing::Test {
protected:
    // ROSSI and Rossi differ only in case, D'Angelo and the quoted description test shell quoting,
    // and number 0 is a proforma.
    void SetUp() override {
        p.createInvoiceFile(file());
        add(1, "ROSSI", "28/02/2025", 1000, true, "Consulenza tecnica");
        add(2, "D'Angelo", "01/03/2025", 250, false, "Caff\xE8 \"Alfa\"");
        add(3, "Rossi", "31/03/2025", 80, true, "");
        add(0, "Proforma", "15/03/2025", 10, false, "");
    }
    void add(double number, const std::string& customer, const std::string& date, double amount, bool paid,
             const std::string& line) {
        // The extra fields go on the record appendInvoice leaves current, and it is committed
        // once.
        Program::appendInvoice(number, customer, date, amount);
        WorkArea& t = db().current();
        if (paid) t.put("SALDATO", std::string(1, kPaidMarker));
        t.put("DESCR01", line);
        t.commit();
    }
    // The text a report dialog shows.
    std::string dialogText(const std::string& templateName, const std::function<void()>& command) {
        std::string text;
        // The expectation is queued before command() runs, since the command shows its dialog
        // while running; inspect copies control 101, then 201 closes the dialog.
        p.user.expectDialog(templateName).inspect([&](Dialog& d) { text = asText(d.ITEM(101)->value); }).press(201);
        command();
        return text;
    }
    std::string file() { return p.folder / "fatture"; }

    Program p;
};

TEST_F(ReportCommands, PrintWhatTheDialogsShow) {
    struct Case {
        std::string options;
        SearchCriteria criteria;
    } cases[] = {
        {"", {}},
        {"--dal 01/03/2025 --al 31/03/2025", {.from = Date::ymd(2025, 3, 1), .to = Date::ymd(2025, 3, 31)}},
        {"--cliente rossi", {.customer = "ROSSI"}},
        {"--cliente " + quoted("d'angelo"), {.customer = "D'Angelo"}},
        {"--descrizione " + quoted("caffè \"alfa\""), {.description = "Caff\xE8 \"Alfa\""}},
        {"--pagate si --descrizione TECNICA", {.description = "tecnica", .paid = true}},
        {"--pagate no", {.paid = false}},
    };
    std::vector<std::string> shown;
    // Each case's text is gathered from the dialog first, with criteria written as the GUI takes
    // them, such as ROSSI for --cliente rossi.
    for (const Case& c : cases) shown.push_back(dialogText("RICERCA2", [&] { RICERCA2(file(), c.criteria); }));
    const std::string totals = dialogText("TOTALI", [&] { TOTALI(file()); });
    // Closes the program's files before the tool runs; the end of RefuseWithTheirReason shows that
    // a file the program holds open makes the tool refuse.
    p.frame->closeAll();

    // Entries beside the file and in the temporary folder are counted so that neither command can
    // leave anything behind.
    const size_t besideBefore = entries(p.folder.path()), tempBefore = entries(p.folder.temp());
    for (size_t i = 0; i < std::size(cases); ++i) {
        test::CliResult r = runCli("ricerca " + quoted(file()) + " " + cases[i].options);
        EXPECT_EQ(r.code, 0) << cases[i].options << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, printed(shown[i])) << cases[i].options;
    }
    // totali is also given the path with .DBF, which it accepts as well.
    test::CliResult r = runCli("totali " + quoted(file() + ".DBF"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, printed(totals));
    // Nothing written beside the file, nothing left in the temporary folder.
    EXPECT_EQ(entries(p.folder.path()), besideBefore);
    EXPECT_EQ(entries(p.folder.temp()), tempBefore);
}

TEST_F(ReportCommands, RefuseWithTheirReason) {
    struct Case {
        std::string arguments, message;
    } cases[] = {
        {"ricerca " + quoted(file()) + " --dal 31/02/2025", "Data non valida.\n"},
        {"ricerca " + quoted(file()) + " --al domani", "Data non valida.\n"},
        {"ricerca " + quoted(file()) + " --pagate forse", "Valore non valido per --pagate: indicare si oppure no.\n"},
        {"totali " + quoted(file()) + " >/dev/full", "Impossibile scrivere il risultato.\n"},
        {"ricerca " + quoted(p.folder / "manca"), "Il file specificato non esiste o è incompleto.\n"},
    };
    p.frame->closeAll();
    for (const Case& c : cases) {
        test::CliResult r = runCli(c.arguments);
        EXPECT_EQ(r.code, 1) << c.arguments;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
    // Exit 2 for a missing file argument, --dal given to totali, and --pagate with no value.
    for (const char* wrong : {"ricerca", "totali", "totali x --dal 01/01/2025", "ricerca x --pagate"}) {
        test::CliResult r = runCli(wrong);
        EXPECT_EQ(r.code, 2) << wrong;
        EXPECT_NE(r.err.find("Uso: vardo-cli"), std::string::npos);
    }
    // The program holds the file open.
    p.user.expectOpenFile("Apri", file() + ".DBF");
    // The program's open-file command opens the file in the GUI, and the tool then reports it as
    // in use.
    p.frame->commands.openFile(*p.frame);
    test::CliResult held = runCli("totali " + quoted(file()));
    EXPECT_EQ(held.code, 1);
    EXPECT_EQ(held.err, "Il file specificato è\nattualmente utilizzato\nda un altro utente.\n");

    test::CliResult help = runCli("--help");
    EXPECT_NE(help.out.find("vardo-cli ricerca FILE [PASSWORD] [--dal GG/MM/AAAA]"), std::string::npos);
    EXPECT_NE(help.out.find("vardo-cli totali FILE [PASSWORD]"), std::string::npos);
}

} // namespace
} // namespace vardo
