/*
 * Drives the program's sending of an electronic invoice against a local test mail server. Each
 * test builds a customer archive and an invoice file with one invoice, writes sending parameters
 * that point at the server, and scripts the user's save dialog and messages before running the
 * send command. A good send must deliver the saved XML as an attachment, write the progressive key
 * and mark the invoice exported. A failed or refused send must leave all three untouched. The last
 * test calls SENDMAIL directly to check the sender name, copies and receipt headers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/invoice_window.h"
#include "common/settings.h"
#include "einvoice/export.h"
#include "einvoice/sendmail.h"
#include "params/einvoice_params.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/mail_server.h"
#include "support/program.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::MailServer;
using test::Program;
using test::readFileBytes;

// Every failing case expects exactly this message, whatever went wrong underneath.
const char* const kFailed = "Si è verificato un errore durante l'invio della fattura elettronica.";
// Characters the login's encodings must carry through.
const std::string kUser = "fatture@pec.studio.it";
// Holds a non-ASCII byte, a colon, a quote, a percent sign and a plus. The servers are given its
// UTF-8 form through cp1252ToUtf8.
const std::string kPassword = "p@ss:w\xF6rd \"%+";

class Send : public ::testing::Test {
protected:
    Program p;
    std::string at(const std::string& name) { return p.folder / name; }

    Send() {
        // mailLimits() returns shared settings, so each test resets the timeouts instead of
        // inheriting another test's values.
        mailLimits() = {.connectSeconds = 5, .totalSeconds = 20};
        Engine::create("CLIENTI", customerSchema());
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        db().current().append();
        Customer c;
        c.RAGSOC = c.DESCR[0] = "CLIENTE SRL";
        c.PIVA = "09876543217";
        putCustomer(db().current(), c);
        DBCLOSE();
        p.createInvoiceFile(at("fatture"));
        // createInvoiceFile leaves the new invoice table as the current work area, so the invoice
        // below goes into it.
        WorkArea& t = db().current();
        t.append();
        const std::vector<std::pair<std::string, Value>> fields = {
            {"NUMERO", 1.0}, {"CLIENTE", std::string("Cliente Srl")}, {"DESCR1", std::string("Cliente S.r.l.")},
            {"INDIRIZZO", std::string("Corso Italia 10")}, {"LOCALITA", std::string("Milano")},
            {"PROVINCIA", std::string("MI")}, {"CAP", std::string("20122")}, {"PIVA", std::string("09876543217")},
            {"DATA", Date::ymd(2025, 3, 10)}, {"QUANT01", 1.0}, {"DESCR01", std::string("Consulenza")},
            {"IMPOR01", 100.0}, {"ALIQIVA", 22.0}};
        for (const auto& [name, value] : fields) t.put(name, value);
        t.commit();
    }
    // The parameters, with the mail server at `port` and the given password.
    void parameters(int port, const std::string& password = kPassword) {
        EinvoiceParams params;
        params.values[FE_DENOMINAZIONE] = "Studio Rossi";
        params.values[FE_INDIRIZZO] = "Via Roma 1";
        params.values[FE_LOCALITA] = "Roma";
        params.values[FE_PROVINCIA] = "RM";
        params.values[FE_CAP] = "00184";
        params.values[FE_PARTITAIVA] = "01234567897";
        params.values[FE_CODICEFISCALE] = "RSSMRA85T10A562S";
        params.values[FE_SERVER] = "127.0.0.1:" + std::to_string(port);
        params.values[FE_MITTENTE] = "fatture@pec.studio.it";
        params.values[FE_SDI] = "sdi01@pec.fatturapa.it";
        params.values[FE_USERID] = kUser;
        params.values[FE_PASSWORD] = password;
        writeEinvoiceParams(params);
    }
    InvoiceWindow& window() { return *p.frame->windows().front(); }
    // The save dialog is answered with fattura.xml, and then each expected message is queued in
    // order before the send command runs on the only window.
    void send(const std::vector<std::string>& messages = {}) {
        p.user.expectSaveFile("Salva con nome", at("fattura.xml"));
        for (const auto& m : messages) p.user.expectMessage(m);
        p.frame->commands.sendXml(window());
        p.user.finish();
    }
    // The "(manca)" default returns when the key was never written, which is how a failed send
    // shows it left the settings alone.
    std::string progressiveKey() {
        return GETPVPROFSTRING("Fattura elettronica", "ProgressivoInvio", "(manca)", "VARDO!.INI");
    }
    bool marked() { return db().current().logical("XML"); }
};

// On success, the envelope holds the sender and then the recipient, one per line. The wait window
// opens once for the sending and closes.
TEST_F(Send, TheMessageArrivesThenTheInvoiceIsMarked) {
    MailServer server(at("server"), kUser, cp1252ToUtf8(kPassword));
    // Trusts only this server's certificate authority. An empty value is what the
    // untrusted-certificate case uses.
    mailLimits().authorities = server.authority();
    parameters(server.port());
    send();
    EXPECT_EQ(server.envelope(1), "fatture@pec.studio.it\nsdi01@pec.fatturapa.it\n");
    const std::string message = server.message(1);
    EXPECT_NE(message.find("Subject: Invio fattura elettronica\r\n"), std::string::npos);
    EXPECT_NE(message.find("From: fatture@pec.studio.it\r\n"), std::string::npos);
    EXPECT_NE(message.find("To: sdi01@pec.fatturapa.it\r\n"), std::string::npos);
    EXPECT_NE(message.find("Date: "), std::string::npos);
    EXPECT_NE(message.find("Message-ID: <"), std::string::npos);
    EXPECT_EQ(server.attachment(1, "fattura.xml"), readFileBytes(at("fattura.xml")));
    // One send writes the progressive key as "2".
    EXPECT_EQ(progressiveKey(), "2");
    EXPECT_TRUE(marked());
    EXPECT_EQ(p.user.waitLog, (std::vector<std::string>{"open Attendere: Invio email in corso...", "close"}));
}

// All four cases must end within 15 seconds, keep the saved XML, and write neither the progressive
// key nor the exported mark.
TEST_F(Send, EveryFailureIsToldAndChangesNothing) {
    MailServer server(at("server"), kUser, cp1252ToUtf8(kPassword));
    MailServer silent(at("silent"), kUser, cp1252ToUtf8(kPassword), true);
    int closedPort = 0;
    {
        MailServer gone(at("gone"), kUser, "x");
        closedPort = gone.port();
    }
    struct Case {
        const char* what;
        int port;
        std::string password;
        std::string authorities;
    } cases[] = {
        {"wrong password", server.port(), "sbagliata", server.authority()},
        {"closed port", closedPort, kPassword, server.authority()},
        {"untrusted certificate", server.port(), kPassword, ""},
        {"silent server", silent.port(), kPassword, silent.authority()},
    };
    // A 3-second total limit is what makes the silent-server case end well inside the 15-second
    // bound.
    mailLimits().totalSeconds = 3;
    for (const auto& c : cases) {
        parameters(c.port, c.password);
        mailLimits().authorities = c.authorities;
        const auto start = std::chrono::steady_clock::now();
        send({kFailed});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.what;
        EXPECT_TRUE(fs::exists(at("fattura.xml"))) << c.what;
        EXPECT_EQ(progressiveKey(), "(manca)") << c.what;
        EXPECT_FALSE(marked()) << c.what;
        // Removed so the next case's save dialog starts without an existing file.
        fs::remove(at("fattura.xml"));
    }
    // Two cases reached this server, with a wrong password or an untrusted certificate, yet it
    // must not have received a message.
    EXPECT_EQ(server.message(1), "");
}

TEST_F(Send, ADocumentTheExchangeWouldRejectIsNotSent) {
    MailServer server(at("server"), kUser, cp1252ToUtf8(kPassword));
    mailLimits().authorities = server.authority();
    parameters(server.port());
    // A three-digit CAP fails the pre-send check. The message lists each problem after the ";"
    // separator, and nothing is saved or sent.
    db().current().put("CAP", std::string("201"));
    db().current().commit();
    send({"La fattura elettronica verrebbe scartata dallo SDI:;"
          "- CAP del cliente di 5 cifre mancante o non valido. (fattura)"});
    EXPECT_FALSE(fs::exists(at("fattura.xml")));
    EXPECT_EQ(server.message(1), "");
    EXPECT_FALSE(marked());
}

TEST(SendMail, SenderNameCopiesAndReceipt) {
    test::WorkFolder folder;
    test::ScriptedUser user;
    MailServer server(folder / "server", "utente", "segreta");
    mailLimits() = {.connectSeconds = 5, .totalSeconds = 20, .authorities = server.authority()};
    // The explicit length of 10 is needed because the content has a NUL byte. Without it the
    // string would stop after "<a>".
    test::writeFileBytes(folder / "allegato.xml", std::string("<a>\x00\xFF</a>", 10));
    // The copies join the envelope after the recipient and appear in a Cc header. The subject's
    // non-ASCII byte must go out as a UTF-8 base64 encoded word.
    ASSERT_TRUE(SENDMAIL("io@pec.it", "127.0.0.1:" + std::to_string(server.port()), "sdi@pec.it",
                         "Prova \xE8", "Testo <html>", {folder / "allegato.xml"}, "Studio Rossi", "utente",
                         "segreta", {"copia@pec.it", "altra@pec.it"}, std::nullopt, "465", true, true));
    EXPECT_EQ(server.envelope(1), "io@pec.it\nsdi@pec.it\ncopia@pec.it\naltra@pec.it\n");
    const std::string m = server.message(1);
    EXPECT_NE(m.find("From: \"Studio Rossi\" <io@pec.it>\r\n"), std::string::npos);
    EXPECT_NE(m.find("Cc: copia@pec.it, altra@pec.it\r\n"), std::string::npos);
    EXPECT_NE(m.find("Disposition-Notification-To: \"Studio Rossi\" <io@pec.it>\r\n"), std::string::npos);
    EXPECT_NE(m.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(m.find("text/html"), std::string::npos);
    EXPECT_EQ(server.attachment(1, "allegato.xml"), std::string("<a>\x00\xFF</a>", 10));
}

} // namespace
} // namespace vardo
