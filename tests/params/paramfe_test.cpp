/*
 * Drives PARAMFE, the e-invoice settings dialog, through a scripted user against VARDO!.INI in a
 * fresh work folder. It also checks paramfeDialog and validSellerTaxCode directly. PARAMFE opens
 * on the values readEinvoiceParams finds, cut and padded to field widths. It validates fields on
 * confirm, asks before an Escape that would lose edits, and writes the file only on a confirmed
 * save. Field 101 holds the name, 108 the VAT number, 109 the tax code, 110 the IBAN, 111 to 113
 * the mail fields and 115 the password.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "common/format.h"
#include "params/paramfe.h"
#include "platform/cp1252.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

using test::readFileBytes;
using test::ScriptedUser;
using test::WorkFolder;
using test::writeFileBytes;

// Each test gets its own folder and script. ini() returns the raw bytes of the settings file.
class ParamFe : public ::testing::Test {
protected:
    WorkFolder folder;
    ScriptedUser user;
    std::string ini() { return readFileBytes(folder / "VARDO!.INI"); }
};

TEST_F(ParamFe, LongValueOpensCutAndIsSavedCut) {
    writeFileBytes(folder / "VARDO!.INI", "[Fattura elettronica]\r\nDenominazione=" + std::string(40, 'D') +
                                               "\r\nProvincia=rm\r\nProgressivoInvio=7\r\n");
    user.expectDialog("PARAMFE")
        .inspect([](Dialog& d) {
            // A 40-character name opens cut to the 35 its field holds, and an empty field shows as
            // 20 blanks.
            EXPECT_EQ(asText(d.ITEM(101)->value), std::string(35, 'D'));
            EXPECT_EQ(asText(d.ITEM(102)->value), std::string(20, ' '));
            EXPECT_EQ(d.caption, "Parametri fattura elettronica");
        })
        .press(201);
    PARAMFE();
    user.finish();
    // Keys already in the file are updated where they stand, and ProgressivoInvio is kept. The
    // keys that were missing are appended after them in their usual order.
    EXPECT_EQ(ini(), "[Fattura elettronica]\r\nDenominazione=" + std::string(35, 'D') +
                         "\r\nProvincia=rm\r\nProgressivoInvio=7\r\nCognome=\r\nNome=\r\nIndirizzo=\r\n"
                         "Localita=\r\nCap=\r\nPartitaIva=\r\nCodiceFiscale=\r\nIBAN=\r\nServer SMTP=\r\n"
                         "Email mittente=\r\nEmail SDI=\r\nUserid=\r\nPassword=\r\n");
}

TEST_F(ParamFe, BadFieldBlocksConfirmUntilMended) {
    struct Case {
        int id;
        const char* bad;
        const char* good;
    } cases[] = {
        {108, "12345678901", "01234567897"},
        {109, "RSSMRA85T10A562X", "RSSMRA85T10A562S"},
        {109, "01234567890", "01234567897"}, // a firm's tax code is its VAT number
        {110, "IT60X0542811101000000123457", "IT60X0542811101000000123456"},
        {112, "non-un-indirizzo", "pec@example.it"},
        {113, "sdi@", "sdi01@pec.fatturapa.it"},
    };
    for (const auto& c : cases) {
        // For each case, a bad value blocks confirm with "Campo non valido." and the focus returns
        // to that field. The corrected value is then saved.
        user.expectDialog("PARAMFE")
            .type(c.id, c.bad)
            .press(201)
            .expectMessage("Campo non valido.")
            .inspect([&](Dialog& d) { EXPECT_EQ(d.focus(), d.indexOf(c.id)) << c.bad; })
            .type(c.id, c.good)
            .press(201);
        PARAMFE();
        user.finish();
        // The stored value is checked by building the dialog from the file again.
        EXPECT_EQ(trim(asText(paramfeDialog(readEinvoiceParams()).ITEM(c.id)->value)), c.good);
    }
}

TEST_F(ParamFe, SellerTaxCodes) {
    struct Case {
        const char* code;
        bool valid;
    } cases[] = {
        {"RSSMRA85T10A562S", true},  {"RSSMRA85T10A562T", false}, {"01234567897", true},
        {"01234567890", false},      {"0123456789", false},       {"RSSMRA85T10A56", false},
        {"1SSMRA85T10A562S", false},
    };
    // A valid seller code is either 16 characters with a matching check letter or 11 digits with a
    // matching check digit. Other lengths, a wrong check character and a digit in first place are
    // refused.
    for (const auto& c : cases) EXPECT_EQ(validSellerTaxCode(c.code), c.valid) << c.code;
}

TEST_F(ParamFe, CancelAsksOnlyAfterAChange) {
    // Escape without an edit closes at once, with no question.
    user.expectDialog("PARAMFE").escape();
    PARAMFE();
    user.expectDialog("PARAMFE")
        .type(111, "smtps.example.it")
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_NO)
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_YES);
    PARAMFE();
    user.finish();
    // Neither run saved, so the file was never created.
    EXPECT_FALSE(std::ifstream(folder / "VARDO!.INI").good());
}

TEST_F(ParamFe, PasswordIsStoredEncipheredWithoutBlanksAndShownClear) {
    user.expectDialog("PARAMFE").type(115, "  segreta  ").press(201);
    PARAMFE();
    // The file holds no clear text of the password. Reopened, the dialog shows it trimmed and
    // padded to its 20-character field.
    EXPECT_EQ(ini().find("segreta"), std::string::npos);
    user.expectDialog("PARAMFE")
        .inspect([](Dialog& d) { EXPECT_EQ(asText(d.ITEM(115)->value), padRight("segreta", 20)); })
        .press(202);
    PARAMFE();
    user.finish();
}

TEST_F(ParamFe, TheGroupBoxFramesTheMailFields) {
    Dialog d = paramfeDialog(EinvoiceParams{});
    int group = -1;
    // The loop keeps the last group box in control order. The control right after it must be field
    // 111, the first mail field.
    for (size_t i = 0; i < d.controls().size(); ++i)
        if (d.controls()[i].kind == ControlKind::GroupBox) group = static_cast<int>(i);
    ASSERT_GE(group, 0);
    EXPECT_EQ(d.controls()[static_cast<size_t>(group)].label, "PEC");
    EXPECT_EQ(d.indexOf(111), group + 1);
    EXPECT_EQ(d.ITEM(105)->label, "Località:"_cp);
    EXPECT_EQ(d.ITEM(109)->picture, "@!");
}

} // namespace
} // namespace vardo
