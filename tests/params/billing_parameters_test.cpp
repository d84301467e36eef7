// The billing parameters dialog on real settings files: what a save writes,
// what it leaves as it was, and when new invoice files see new defaults.

#include "common/dialog.h"
#include "common/format.h"
#include "common/settings.h"
#include "params/billing_parameters.h"
#include "platform/os.h"
#include "support/program.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace vardo::test {
namespace {

// Builds the bytes of a settings file: a "[Vars]" header, then each line, every one ended by CR
// LF. For example, {"A=1"} gives "[Vars]\r\nA=1\r\n".
std::string settingsText(const std::vector<std::string>& lines) {
    std::string text = "[Vars]\r\n";
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

TEST(BillingParameters, AFileSaveChangesTheRatesAndKeepsFlagMarkerAndPassword) {
    Program p;
    const std::string file = p.folder / "FATTURE";
    p.createInvoiceFile(file);
    const std::string scrambled = "\x8A\x9B\xC4\xF0";
    writeFileBytes(file + ".CFG", settingsText({"CFG_0001=CKOBA_Software_VARDO!", "CFG_9999=C" + scrambled,
                                                "CFG_ART1=L.T.", "CFG_INPS=N4", "CFG_IVA=N20", "CFG_RA=N20"}));
    // Fields 101, 102 and 103 hold the VAT, INPS and withholding rates, as the keys CFG_IVA,
    // CFG_INPS and CFG_RA written on save show. Button 201 confirms the dialog.
    p.user.expectDialog("PARAMETRI")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.caption, "Parametri");
            EXPECT_EQ(d.ITEM(101)->edit.text, "20 %");
        })
        .type(101, "-22")
        .type(103, "")
        .press(201);
    PARAMETRI(file);
    // The save rewrites only the rates, and the other keys come back byte for byte in their
    // places. The minus typed before 22 does not reach the file, and the emptied field 103 is
    // stored as N0.
    EXPECT_EQ(readFileBytes(file + ".CFG"),
              settingsText({"CFG_0001=CKOBA_Software_VARDO!", "CFG_9999=C" + scrambled, "CFG_ART1=L.T.",
                            "CFG_INPS=N4", "CFG_IVA=N22", "CFG_RA=N0"}));

    // After an edit, Escape asks first. Answering No keeps the same dialog open, and only the
    // second Escape, answered Yes, closes it without saving.
    p.user.expectDialog("PARAMETRI")
        .type(102, "5")
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_NO)
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_YES);
    PARAMETRI(file);
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_INPS", "", file + ".CFG"), "N4") << "cancelled";
}

TEST(BillingParameters, GlobalDefaultsReachFilesOfALaterRunOnly) {
    Program p;
    p.user.expectDialog("PARAMETRI").type(101, "22").type(102, "4").type(103, "20").press(201);
    // Without a file name the dialog saves program-wide defaults to VARDO!.CFG. It writes all four
    // keys in this order, with CFG_ART1 as L.F. even though no field set it.
    PARAMETRI();
    EXPECT_EQ(readFileBytes("VARDO!.CFG"),
              settingsText({"CFG_ART1=L.F.", "CFG_INPS=N4", "CFG_IVA=N22", "CFG_RA=N20"}));

    // Saving the defaults does not touch the settings this run already loaded.
    p.createInvoiceFile(p.folder / "OGGI");
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", "OGGI.CFG"), "N0") << "same run: the base settings";
    // The next start-up loads the saved defaults as its base settings.
    SettingsScope nextRun;
    nextRun.load("VARDO!.CFG");
    p.createInvoiceFile(p.folder / "DOMANI");
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", "DOMANI.CFG"), "N22");
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_INPS", "", "DOMANI.CFG"), "N4");
}

TEST(BillingParameters, ARateThatDoesNotFitIsRefusedOnConfirm) {
    Program p;
    // The stored rate 100 loads without complaint. The check runs only on confirm, and the dialog
    // then puts the focus back on the rate that does not fit.
    writeFileBytes("VARDO!.CFG", settingsText({"CFG_ART1=L.F.", "CFG_INPS=N0", "CFG_IVA=N100", "CFG_RA=N0"}));
    p.user.expectDialog("PARAMETRI")
        .press(201)
        .expectMessage("Numero troppo grande.")
        .inspect([](Dialog& d) { EXPECT_EQ(d.focus(), d.indexOf(101)); })
        .type(101, "21")
        .press(201);
    PARAMETRI();
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", "VARDO!.CFG"), "N21");
}

TEST(BillingParameters, AFailedSaveOffersTheDialogAgainWithTheValuesAsEntered) {
    Program p;
    ASSERT_EQ(os::makeDirectory(p.folder / "sede"), os::Ok);
    const std::string file = p.folder / "sede/FATTURE";
    p.createInvoiceFile(file);
    const std::string before = readFileBytes(file + ".CFG");
    // The folder goes away while the dialog shows, as a network drive may.
    auto move = [&](const char* from, const char* to) {
        ASSERT_EQ(std::rename((p.folder / from).c_str(), (p.folder / to).c_str()), 0);
    };
    p.user.expectDialog("PARAMETRI")
        .inspect([&](Dialog&) { move("sede", "altrove"); })
        .type(101, "22")
        .press(201)
        .expectMessage("Percorso " + file + ".CFG non trovato.")
        .expectDialog("PARAMETRI")
        .inspect([&](Dialog& d) {
            EXPECT_EQ(d.ITEM(101)->edit.text, "22 %");
            move("altrove", "sede");
        })
        .press(201);
    PARAMETRI(file);
    // The bytes must differ from the file as created, so the retried save really reached the disk.
    EXPECT_NE(readFileBytes(file + ".CFG"), before);
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", file + ".CFG"), "N22");
}

} // namespace
} // namespace vardo::test
