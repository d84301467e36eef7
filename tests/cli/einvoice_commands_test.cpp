/*
 * Runs the command-line xml and verifica commands against a fixture invoice file and checks their
 * exit codes, standard output and error text. SetUp writes the electronic-invoice parameters to
 * VARDO!.INI, a customer archive holding only ROSSI SRL, and five invoices through add. It then
 * saves the settings that mark the file as the program's own. runCli takes a whole command line,
 * so a redirection written into it, such as >/dev/full, applies to the command's output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/run_cli.h"
#include "common/settings.h"
#include "customers/archive.h"
#include "einvoice/export.h"
#include "einvoice/official_schema.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::runCli;
using test::writeFileBytes;

const char* const kParams =
    "[Fattura elettronica]\r\nDenominazione=Studio Rossi\r\nIndirizzo=Via Roma 1\r\nLocalita=Roma\r\n"
    "Provincia=RM\r\nCap=00184\r\nPartitaIva=01234567897\r\nCodiceFiscale=RSSMRA85T10A562S\r\n";

// An invoice file with invoices 12 and 13 of 2024 to ROSSI SRL, 12 of 2023
// too, an unnumbered one and one to a customer the archive lacks; the
// archive; the parameters.
class EinvoiceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        writeFileBytes(folder / "VARDO!.INI", kParams);
        Engine::create("CLIENTI", customerSchema());
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        db().current().append();
        Customer c;
        // The archive stores the customer in capitals while most invoices write Rossi Srl, so the
        // export's customer lookup must not depend on case.
        c.RAGSOC = c.DESCR[0] = "ROSSI SRL";
        c.PIVA = "09876543217";
        c.MODPAG = "Contanti";
        putCustomer(db().current(), c);
        CLOSEALL();
        DBGEN(file(), invoiceSchema());
        DBOPEN(true, file(), "FATT", false, false);
        // Invoice 12 exists in both 2024 and 2023; invoice 13 has a three-digit CAP, invoice 0 is
        // unnumbered and invoice 14 names a customer missing from the archive.
        add(12, "Rossi Srl", Date::ymd(2024, 3, 5), "20122");
        add(13, "ROSSI SRL", Date::ymd(2024, 3, 6), "201");
        add(12, "Rossi Srl", Date::ymd(2023, 11, 2), "20122");
        add(0, "Rossi Srl", Date::ymd(2024, 3, 7), "20122");
        add(14, "Verdi Spa", Date::ymd(2024, 4, 1), "20122");
        CLOSEALL();
        SettingsScope s;
        s.set("CFG_0001", std::string("KOBA_Software_VARDO!"));
        // An empty CFG_9999 means the file has no password.
        s.set("CFG_9999", std::string());
        // Only the keys matching CFG_* are written to the file's settings.
        SAVEINI("CFG_*", file() + ".CFG");
    }
    void add(double number, const std::string& customer, Date date, const std::string& cap) {
        WorkArea& t = db().current();
        t.append();
        t.put("NUMERO", number);
        t.put("CLIENTE", customer);
        t.put("DESCR1", std::string("Rossi S.r.l."));
        t.put("INDIRIZZO", std::string("Corso Italia 10"));
        t.put("LOCALITA", std::string("Milano"));
        t.put("PROVINCIA", std::string("MI"));
        t.put("CAP", cap);
        t.put("PIVA", std::string("09876543217"));
        t.put("DATA", date);
        t.put("QUANT01", 2.0);
        t.put("DESCR01", std::string("Consulenza"));
        t.put("IMPOR01", 500.0);
        t.put("ALIQIVA", 22.0);
        t.commit();
    }
    std::string file() const { return folder / "fatture"; }
    std::string quoted() const { return "'" + file() + "'"; }

    test::WorkFolder folder;
    test::ScriptedUser user;
};

TEST_F(EinvoiceCommands, XmlPrintsTheDocumentAndChangesNothing) {
    // The xml command only reads: the table and the parameters must come out byte-identical, so
    // the progressive is not advanced either.
    const auto before = readFileBytes(file() + ".DBF");
    auto r = runCli("xml " + quoted() + " 12 --anno 2024");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(r.out.ends_with("\r\n</p:FatturaElettronica>"));
    EXPECT_NE(r.out.find("<Data>2024-03-05</Data>\r\n        <Numero>12</Numero>"), std::string::npos);
    // With no ProgressivoInvio in the parameters, the first progressive is used.
    EXPECT_NE(r.out.find("<ProgressivoInvio>00001</ProgressivoInvio>"), std::string::npos);
    EXPECT_NE(r.out.find("<ModalitaPagamento>MP01</ModalitaPagamento>"), std::string::npos);
    // The output must also validate against the official schema.
    EXPECT_EQ(xmlSchemaProblems(r.out), "");
    EXPECT_EQ(readFileBytes(file() + ".DBF"), before);
    EXPECT_EQ(readFileBytes(folder / "VARDO!.INI"), kParams);
    // With the progressive at 35 the document carries 0000Z.
    writeFileBytes(folder / "VARDO!.INI", std::string(kParams) + "ProgressivoInvio=35\r\n");
    r = runCli("xml " + quoted() + " 12 --anno 2023");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("<ProgressivoInvio>0000Z</ProgressivoInvio>"), std::string::npos);
    EXPECT_NE(r.out.find("<Data>2023-11-02</Data>"), std::string::npos);
}

TEST_F(EinvoiceCommands, XmlRefusals) {
    struct Case {
        std::string arguments;
        int code;
        std::string err;
    } cases[] = {
        {" 12", 1, "Più fatture con il numero 12: indicare l'anno con --anno.\n"},
        {" 99", 1, "Fattura n. 99 non trovata.\n"},
        {" 14", 1, "Cliente Verdi Spa non presente in archivio.\n"},
        {" dodici", 1, "Numero di fattura non valido: dodici.\n"},
        {" 13", 3, "CAP del cliente di 5 cifre mancante o non valido. (fattura)\n"},
        {" 12 --anno 2024 >/dev/full", 1, "Impossibile scrivere il risultato.\n"},
    };
    for (const auto& c : cases) {
        auto r = runCli("xml " + quoted() + c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments;
        EXPECT_EQ(r.err, c.err) << c.arguments;
        // Output is printed only with exit code 3, where the document is produced and its problem
        // reported; the code 1 refusals print nothing.
        EXPECT_EQ(!r.out.empty(), c.code == 3) << c.arguments;
    }
}

TEST_F(EinvoiceCommands, VerificaListsEveryProblemOfTheNumberedInvoices) {
    auto r = runCli("verifica " + quoted());
    // The unnumbered invoice 0 is not checked and both twelves pass, so only 13 and 14 are listed;
    // exit code 1 means problems were found.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "13/2024: CAP del cliente di 5 cifre mancante o non valido. (fattura)\n"
              "14/2024: Cliente Verdi Spa non presente in archivio. (archivio clienti)\n");
    // A file without problems says nothing.
    writeFileBytes(folder / "VARDO!.INI", "");
    r = runCli("verifica " + quoted());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("12/2023: Partita IVA del cedente mancante. (parametri fattura elettronica)\n"),
              std::string::npos);
    writeFileBytes(folder / "VARDO!.INI", kParams);
    // Marking 13 and 14 deleted leaves only invoices without problems, and verifica then ends with
    // code 0, so deleted records are not checked.
    DBOPEN(true, file(), "FATT", false, false);
    for (db().current().goTop(); !db().current().eof(); db().current().skip())
        if (db().current().number("NUMERO") > 12) db().current().markDeleted();
    CLOSEALL();
    r = runCli("verifica " + quoted());
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    // Problems that cannot all be printed are no clean bill.
    writeFileBytes(folder / "VARDO!.INI", "");
    // With problems to print and standard output full, the command ends with the write error and
    // code 1.
    r = runCli("verifica " + quoted() + " >/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Impossibile scrivere il risultato.\n");
}

} // namespace
} // namespace vardo
