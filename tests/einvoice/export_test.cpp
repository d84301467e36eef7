/*
 * Drives the e-invoice export through a Program whose working folder holds VARDO!.INI with the
 * seller parameters, a CLIENTI archive of two customers and an open invoice file. Most tests
 * append an invoice to the current table, run the frame's exportXml on the first window with a
 * scripted user answering the save dialog and the messages, then read back the written XML, the
 * ProgressivoInvio key in VARDO!.INI and the invoice's XML mark. Other tests build the document
 * directly with einvoiceDocument, map payment methods with CODIPAG, and fork processes to export
 * side by side or under a file-size limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/invoice_window.h"
#include "common/format.h"
#include "common/settings.h"
#include "einvoice/export.h"
#include "einvoice/official_schema.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/program.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::readFileBytes;
using test::writeFileBytes;

using Fields = std::vector<std::pair<std::string, Value>>;

// Raw INI text with CRLF lines and no ProgressivoInvio key, so progressiveKey reads "(manca)"
// until an export saves one, and the first export uses 00001.
const char* const kParams =
    "[Fattura elettronica]\r\nDenominazione=Studio Rossi\r\nIndirizzo=Via Roma 1\r\nLocalita=Roma\r\n"
    "Provincia=RM\r\nCap=00184\r\nPartitaIva=01234567897\r\nCodiceFiscale=RSSMRA85T10A562S\r\n"
    "IBAN=IT60X0542811101000000123456\r\n";
const char* const kAlready = "La fattura elettronica selezionata risulta già esportata o inviata.";

// A firm with a VAT number and a bank-transfer method, which the export maps to MP05.
Customer firm(const std::string& name) {
    Customer c;
    c.RAGSOC = name;
    c.DESCR[0] = name;
    c.PIVA = "09876543217";
    c.MODPAG = "Bonifico bancario";
    return c;
}

class Export : public ::testing::Test {
public:
    Program p;
    std::string at(const std::string& name) { return p.folder / name; }

    // The INI is written and the archive filled before the invoice file is created; the tests then
    // use db().current() as that invoice table.
    Export() {
        writeFileBytes(at("VARDO!.INI"), kParams);
        Engine::create("CLIENTI", customerSchema());
        Customer person = firm("BIANCHI LAURA");
        // A private person: no VAT number, a first and last name, and cash payment.
        person.PIVA = "", person.NOMEPF = "Laura", person.COGNOMEPF = "Bianchi", person.MODPAG = "Contanti";
        addCustomers({firm("CLIENTE SRL"), person});
        p.createInvoiceFile(at("fatture"));
    }
    // Like the customer tests' helper without deletions: the area current before is selected again
    // once the archive is closed.
    static void addCustomers(const std::vector<Customer>& customers) {
        const int previous = db().currentNumber();
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        for (const Customer& c : customers) {
            db().current().append();
            putCustomer(db().current(), c);
        }
        DBCLOSE();
        db().select(previous);
    }
    // An invoice to CLIENTE SRL of 100.00 at 22%, with the fields given.
    static void addInvoice(double number, const Fields& fields = {}) {
        WorkArea& t = db().current();
        t.append();
        Fields all = {{"NUMERO", number},
                      {"CLIENTE", std::string("Cliente Srl")},
                      {"DESCR1", std::string("Cliente S.r.l.")},
                      {"INDIRIZZO", std::string("Corso Italia 10")},
                      {"LOCALITA", std::string("Milano")},
                      {"PROVINCIA", std::string("MI")},
                      {"CAP", std::string("20122")},
                      {"PIVA", std::string("09876543217")},
                      {"DATA", Date::ymd(2025, 3, 10)},
                      {"QUANT01", 1.0},
                      {"DESCR01", std::string("Consulenza")},
                      {"IMPOR01", 100.0},
                      {"ALIQIVA", 22.0}};
        // The extra fields are put after the defaults, so one of the same name wins: a CAP of
        // "201" replaces "20122".
        all.insert(all.end(), fields.begin(), fields.end());
        for (const auto& [name, value] : all) t.put(name, value);
        t.commit();
    }
    InvoiceWindow& window() { return *p.frame->windows().front(); }
    // The export as the menu runs it, the person taking `path` in the save dialog.
    void exportTo(const std::optional<std::string>& path) {
        // A path answers the save dialog; nullopt cancels it.
        p.user.expectSaveFile("Salva con nome", path);
        p.frame->commands.exportXml(window());
    }
    // "(manca)" comes back only when the key is absent.
    std::string progressiveKey() {
        return GETPVPROFSTRING("Fattura elettronica", "ProgressivoInvio", "(manca)", "VARDO!.INI");
    }
    bool marked() { return db().current().logical("XML"); }
};

TEST_F(Export, WritesTheFileThenAdvancesAndMarks) {
    addInvoice(1);
    exportTo(at("fattura"));
    const FileDialogSpec& dialog = p.user.fileDialogs.back();
    // The proposed name is IT, the seller's tax code, an underscore and the five-character
    // progressive.
    EXPECT_EQ(dialog.fileName, "ITRSSMRA85T10A562S_00001.xml");
    EXPECT_EQ(dialog.folder, run().PATH);
    ASSERT_EQ(dialog.filters.size(), 1u);
    EXPECT_EQ(dialog.filters[0].label, "File XML (*.xml)");
    EXPECT_EQ(dialog.filters[0].pattern, "*.xml");
    // The path taken had no extension; the document is written with .xml added.
    const std::string doc = readFileBytes(at("fattura.xml"));
    EXPECT_NE(doc.find("<ProgressivoInvio>00001</ProgressivoInvio>"), std::string::npos);
    EXPECT_NE(doc.find("<ModalitaPagamento>MP05</ModalitaPagamento>"), std::string::npos);
    EXPECT_NE(doc.find("<IBAN>IT60X0542811101000000123456</IBAN>"), std::string::npos);
    EXPECT_EQ(xmlSchemaProblems(doc), "");
    // The key now holds the next progressive, one past the one used.
    EXPECT_EQ(progressiveKey(), "2");
    EXPECT_TRUE(marked());
    // Once marked, the invoice is refused until the mark is cleared by hand.
    p.user.expectMessage(kAlready);
    // A marked invoice gets only the message, with no save dialog, and the key stays at 2.
    p.frame->commands.exportXml(window());
    p.user.finish();
    EXPECT_EQ(progressiveKey(), "2");
}

TEST_F(Export, ProgressiveThirtyFiveProposesZ) {
    // Progressive 35 is written as the single character Z, zero-padded to five; the name chosen
    // keeps its own .XML extension, and the key moves on to 36.
    WRITEPPROSTRING("Fattura elettronica", "ProgressivoInvio", "35", "VARDO!.INI");
    addInvoice(1);
    exportTo(at("scelto.XML"));
    EXPECT_EQ(p.user.fileDialogs.back().fileName, "ITRSSMRA85T10A562S_0000Z.xml");
    EXPECT_NE(readFileBytes(at("scelto.XML")).find("<ProgressivoInvio>0000Z</ProgressivoInvio>"), std::string::npos);
    EXPECT_EQ(progressiveKey(), "36");
    p.user.finish();
}

TEST_F(Export, StopsWithoutChangingAnything) {
    struct Case {
        const char* what;
        std::function<void(Export&)> run;
    } cases[] = {
        {"save dialog cancelled", [](Export& e) { e.exportTo(std::nullopt); }},
        {"customer not in the archive",
         [](Export& e) {
             // A customer name absent from the archive is reported after the save dialog and
             // before anything is written.
             db().current().put("CLIENTE", std::string("Sconosciuto & C."));
             e.p.user.expectSaveFile("Salva con nome", e.at("fattura.xml"))
                 .expectMessage("Cliente Sconosciuto & C. non presente in archivio.");
             e.p.frame->commands.exportXml(e.window());
         }},
        {"the check's question answered No",
         [](Export& e) {
             // A three-digit CAP is one problem; answering No to the summary question stops the
             // export.
             db().current().put("CAP", std::string("201"));
             e.p.user.expectSaveFile("Salva con nome", e.at("fattura.xml"))
                 .expectMessage("La fattura elettronica potrebbe essere scartata dallo SDI:;"
                                "- CAP del cliente di 5 cifre mancante o non valido. (fattura);;Esportare comunque?",
                                BTN_NO);
             e.p.frame->commands.exportXml(e.window());
         }},
        {"a folder that cannot be created",
         [](Export& e) {
             // A plain file where the folder should be makes the path unusable; the message names
             // it with the file name upper-cased.
             writeFileBytes(e.at("un_file"), "x");
             e.p.user.expectSaveFile("Salva con nome", e.at("un_file/fattura.xml"))
                 .expectMessage("Percorso " + e.at("un_file/FATTURA.XML") + " non trovato.");
             e.p.frame->commands.exportXml(e.window());
         }},
    };
    addInvoice(1);
    for (const auto& c : cases) {
        // All cases work on the same invoice, so its customer and CAP are put back before each.
        db().current().put("CLIENTE", std::string("Cliente Srl"));
        db().current().put("CAP", std::string("20122"));
        c.run(*this);
        p.user.finish();
        EXPECT_FALSE(fs::exists(at("fattura.xml"))) << c.what;
        EXPECT_EQ(progressiveKey(), "(manca)") << c.what;
        EXPECT_FALSE(marked()) << c.what;
    }
}

TEST_F(Export, ProblemsAcceptedStillExport) {
    // The same short CAP, but the question is answered Yes: the file is written and the invoice
    // marked.
    addInvoice(1, {{"CAP", std::string("201")}});
    p.user.expectSaveFile("Salva con nome", at("fattura.xml")).expectMessage(
        "La fattura elettronica potrebbe essere scartata dallo SDI:;"
        "- CAP del cliente di 5 cifre mancante o non valido. (fattura);;Esportare comunque?",
        BTN_YES);
    p.frame->commands.exportXml(window());
    p.user.finish();
    EXPECT_TRUE(fs::exists(at("fattura.xml")));
    EXPECT_TRUE(marked());
}

TEST_F(Export, NoCurrentInvoiceBeeps) {
    // No invoice was appended, so there is no current record and the command only beeps.
    p.frame->commands.exportXml(window());
    EXPECT_EQ(p.user.beeps, std::vector<int>{440});
    p.user.finish();
}

// How the record, the customer and the file's settings fill the document.
TEST_F(Export, MembersFromTheRecordAndTheCustomer) {
    struct Case {
        const char* what;
        Fields fields;
        std::function<void(Customer&)> customer;
        bool noVat;
        std::vector<std::string> present;
    } cases[] = {
        {"recipient code of the customer", {}, [](Customer& c) { c.CODICESDI = "ABC1234"; }, false,
         {"<CodiceDestinatario>ABC1234</CodiceDestinatario>"}},
        {"no code, a VAT number", {}, [](Customer&) {}, false, {"<CodiceDestinatario>0000000</CodiceDestinatario>"}},
        {"no code, no VAT number", {}, [](Customer& c) { c.PIVA = ""; }, false,
         {"<CodiceDestinatario>XXXXXXX</CodiceDestinatario>"}},
        {"EU customer", {{"CEE", true}}, [](Customer&) {}, false,
         {"<AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N2.1</Natura>"}},
        {"private person", {{"PIVA", std::string()}, {"CODFISC", std::string("BNCLRA80A41F205X")},
                            {"LOCALITA", std::string("Roma IT")}, {"PROVINCIA", std::string()}},
         [](Customer& c) { c.NOMEPF = "Laura", c.COGNOMEPF = "Bianchi"; }, false,
         {"<Natura>N2.1</Natura>", "<Nome>Laura</Nome>\r\n          <Cognome>Bianchi</Cognome>",
          "<Comune>Roma</Comune>\r\n        <Nazione>IT</Nazione>"}},
        {"file without VAT", {}, [](Customer&) {}, true, {"<AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N1</Natura>"}},
        {"slots 01 and 03",
         {{"QUANT03", 0.0}, {"DESCR03", std::string("Spese")}, {"IMPOR03", 50.0}},
         [](Customer&) {}, false,
         {"<NumeroLinea>2</NumeroLinea>\r\n        <Descrizione>Spese</Descrizione>\r\n        "
          "<Quantita>1.00</Quantita>\r\n        <PrezzoUnitario>50.00</PrezzoUnitario>\r\n        "
          "<PrezzoTotale>50.00</PrezzoTotale>"}},
        {"card", {}, [](Customer& c) { c.MODPAG = "Carta di credito"; }, false, {"<ModalitaPagamento>MP08</ModalitaPagamento>"}},
        {"name over five lines",
         {{"DESCR2", std::string("Divisione")}, {"DESCR4", std::string("Nord")}}, [](Customer&) {}, false,
         {"<Denominazione>Cliente S.r.l. Divisione  Nord</Denominazione>"}},
        {"fund, withholding, delivery note",
         {{"ALIQINPS", 4.0}, {"RITACC", std::string("\xFB")}, {"ALIQRA", 20.0}, {"NBOLLA", 12.0},
          {"DBOLLA", Date::ymd(2025, 3, 1)}},
         [](Customer&) {}, false,
         {"<ImportoRitenuta>20.80</ImportoRitenuta>", "<Ritenuta>SI</Ritenuta>",
          "<DatiDDT>\r\n        <NumeroDDT>12</NumeroDDT>\r\n        <DataDDT>2025-03-01</DataDDT>\r\n      </DatiDDT>",
          "<ImportoPagamento>106.08</ImportoPagamento>"}},
    };
    // The document is built straight from the current record, a customer and the file's parameters
    // with progressive 00001, skipping the dialogs and the check.
    EinvoiceParams params = readEinvoiceParams();
    for (const auto& c : cases) {
        // A new invoice per case, so one case's fields do not carry into the next.
        addInvoice(1, c.fields);
        Customer customer = firm("CLIENTE SRL");
        c.customer(customer);
        // noVat true gives rate 0 with N1, an EU invoice gives N2.1, and a locality ending in two
        // letters, as "Roma IT", gives the town and the country.
        TFattXml x = einvoiceDocument(db().current(), customer, params, c.noVat, "00001");
        std::string doc = x.document();
        for (const auto& f : c.present) EXPECT_NE(doc.find(f), std::string::npos) << c.what << "\n" << f;
        // Every case's document must also satisfy the official schema.
        EXPECT_EQ(xmlSchemaProblems(doc), "") << c.what;
    }
}

TEST(PaymentCode, FromTheMethodsBeginning) {
    struct Case {
        const char* method;
        const char* code;
    } cases[] = {{"Contanti", "MP01"}, {"Assegno circolare", "MP02"}, {"Bonifico 30 gg", "MP05"},
                 {"Carta di credito", "MP08"}, {"RID", "MP09"}, {"", "MP05"}, {"contanti", "MP05"},
                 {"Carta", "MP05"}};
    // Matching goes by the start of the method and by case: "contanti" in lower case and a bare
    // "Carta" fall to MP05, as does an empty method.
    for (const auto& c : cases) EXPECT_EQ(CODIPAG(c.method), c.code) << c.method;
}

TEST_F(Export, SellerTownAndProvinceFromLocalita) {
    // A second Localita with the province after the town and an empty Provincia are added to the
    // section; the document must still give the town and the province RM.
    writeFileBytes(at("VARDO!.INI"), std::string(kParams) + "Localita=Roma RM\r\nProvincia=\r\n");
    addInvoice(1);
    exportTo(at("fattura.xml"));
    p.user.finish();
    EXPECT_NE(readFileBytes(at("fattura.xml")).find("<Comune>Roma</Comune>\r\n        <Provincia>RM</Provincia>"),
              std::string::npos);
}

} // namespace
} // namespace vardo

namespace vardo {
namespace {

// A person who takes the proposed name in every save dialog.
class TakesProposedNames : public test::ScriptedUser {
public:
    std::optional<std::string> saveFileDialog(const FileDialogSpec& request) override {
        // Takes the folder and name the dialog proposes, so each export writes its own proposed
        // file.
        return (fs::path(request.folder) / request.fileName).string();
    }
};

// Exports every invoice of the file in a process of its own, once `go` opens.
pid_t exportAllInAnotherProcess(const std::string& file, int go) {
    pid_t pid = ::fork();
    // The parent gets the child's pid at once; only the child goes on.
    if (pid != 0) return pid;
    // Exit status 0 when all are marked, 1 when some are not, 2 on an exception, 3 without a start
    // byte.
    int failures = 0;
    try {
        TakesProposedNames person;
        char byte;
        // Blocks until one byte arrives; both children read the same pipe and the parent writes
        // two bytes, one for each.
        if (::read(go, &byte, 1) != 1) ::_exit(3);
        DBOPEN(true, file, "FATTURE", false, false);
        // Exports each record in file order, counting those left unmarked.
        for (db().current().goTop(); !db().current().eof(); db().current().skip()) {
            FATTXML(file, false);
            failures += db().current().logical("XML") ? 0 : 1;
        }
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(failures == 0 ? 0 : 1);
}

TEST_F(Export, TwoProcessesNeverShareAProgressive) {
    const int perProcess = 6;
    for (const char* name : {"prima", "seconda"}) {
        p.createInvoiceFile(at(name));
        for (int i = 1; i <= perProcess; ++i) addInvoice(i);
    }
    // Closes the parent's windows so only the two children use the files while they export.
    p.frame->closeAll();
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t a = exportAllInAnotherProcess(at("prima"), gate[0]);
    pid_t b = exportAllInAnotherProcess(at("seconda"), gate[0]);
    // Both children start together, so their exports overlap.
    ASSERT_EQ(::write(gate[1], "go", 2), 2);
    for (pid_t pid : {a, b}) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::set<std::string> progressives;
    for (const auto& entry : fs::directory_iterator(p.folder.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".xml")) continue;
        const std::string doc = readFileBytes(entry.path().string());
        const size_t at = doc.find("<ProgressivoInvio>");
        ASSERT_NE(at, std::string::npos);
        // 18 is the length of the opening tag; the code after it has 5 characters.
        const std::string code = doc.substr(at + 18, 5);
        EXPECT_EQ(name, "ITRSSMRA85T10A562S_" + code + ".xml");
        progressives.insert(code);
    }
    // Twelve distinct progressives across both files, and the key one past the last of them.
    EXPECT_EQ(progressives.size(), 2u * perProcess);
    EXPECT_EQ(progressiveKey(), std::to_string(2 * perProcess + 1));
}

} // namespace
} // namespace vardo

namespace vardo {
namespace {

// The progressive cannot be saved (its file cannot be replaced): the file is
// out, so the invoice is marked, and the person is told what to set.
TEST_F(Export, AProgressiveThatCannotBeSavedIsTold) {
    addInvoice(1);
    // A directory named after VARDO!.INI.~tmp and this process id blocks saving the key, as the
    // expected message shows; the document is still written and the invoice marked.
    fs::create_directory(at("VARDO!.INI.~tmp" + std::to_string(::getpid())));
    p.user.expectSaveFile("Salva con nome", at("fattura.xml"))
        .expectMessage("La fattura elettronica è stata esportata, ma non è stato possibile salvare il progressivo "
                       "di invio.;Impostare ProgressivoInvio=2 nella sezione [Fattura elettronica] di VARDO!.INI.");
    p.frame->commands.exportXml(window());
    p.user.finish();
    EXPECT_TRUE(fs::exists(at("fattura.xml")));
    EXPECT_TRUE(marked());
    EXPECT_EQ(progressiveKey(), "(manca)");
}

} // namespace
} // namespace vardo

namespace vardo {
namespace {

// A disk that fills up while the file is written (in a process whose files may
// not grow past 1 KiB): the handler's message, and nothing else changes.
TEST_F(Export, AFullDiskChangesNothing) {
    addInvoice(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exit status 2 if anything throws, 1 if an expectation failed in the child, 0 otherwise.
        int code = 2;
        try {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            p.user.expectSaveFile("Salva con nome", at("fattura.xml"))
                .expectMessage("Spazio sul disco " + at("FATTURA.XML") + " insufficiente.");
            p.frame->commands.exportXml(window());
            p.user.finish();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // No partial document may be left in the folder.
    for (const auto& entry : fs::directory_iterator(p.folder.path()))
        EXPECT_EQ(entry.path().string().find("fattura"), std::string::npos) << entry.path();
    EXPECT_EQ(progressiveKey(), "(manca)");
    // The export ran in the child process; skip(0) stays on the same record before its mark is
    // read.
    db().current().skip(0);
    EXPECT_FALSE(marked());
}

} // namespace
} // namespace vardo
