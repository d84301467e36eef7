/*
 * Drives the program's file commands (new, open, copy, delete and password) through a scripted
 * user and checks the files they leave on disk. Each test uses the FileCommands fixture, whose
 * Program supplies a temporary folder, a frame and the scripted user. A test queues the dialogs,
 * messages and answers it expects, calls the command, then calls finish. Most tests first build a
 * closed invoice file with makeClosedFile, so the command under test finds a table that has
 * records and no open window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/invoice_window.h"
#include "archive/files.h"
#include "archive/password_dialogs.h"
#include "common/format.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/password.h"
#include "store/utilities.h"
#include "store/upgrade.h"
#include "store/schemas.h"
#include "support/other_instance.h"
#include "support/program.h"

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::OtherInstance;
using test::Program;
using test::readFileBytes;

// The texts below are compared character for character with what the program shows, semicolons
// included, so they must match its strings exactly.
const char* const kOnly = "Sono ammessi solo file con estensione DBF.";
const char* const kMissing = "Il file specificato non esiste o è incompleto.";
const char* const kInUseHere = "Il file specificato è attualmente in uso.;Indicare un nuovo nome.";
const char* const kInUseElsewhere =
    "Il file specificato è;attualmente utilizzato;da un altro utente.;Indicare un nuovo nome.";

class FileCommands : public ::testing::Test {
protected:
    // Owns the temporary folder, the frame and the scripted user; every helper below goes through
    // it.
    Program p;
    // Joins a bare name onto the test folder, so at("fatture") is the path without extension that
    // the commands accept.
    std::string at(const std::string& name) { return p.folder / name; }
    // A closed invoice file with two invoices, one of them marked deleted.
    void makeClosedFile(const std::string& file) {
        // Creates the table and opens its window; the two appends then go into that open table.
        p.createInvoiceFile(file);
        Program::appendInvoice(1, "ROSSI", "10/01/2024", 100);
        Program::appendInvoice(2, "BIANCHI", "11/01/2024", 200);
        // Only invoice 2 is marked deleted, because it was appended last and is the current
        // record; the open test relies on ROSSI being the one that survives the pack.
        db().current().markDeleted();
        db().current().commit();
        closeWindows();
    }
    void closeWindows() {
        // The ASSERT stops only this helper on failure and not the calling test, since gtest fatal
        // assertions return only from the function they are in.
        p.frame->closeAll();
        ASSERT_TRUE(p.frame->windows().empty());
    }
    // True when the frame has a window for that path; tests use it to see whether a command opened
    // the file.
    bool shown(const std::string& file) { return APERTO(*p.frame, file); }
    // Sets the file's password as its window does: typed, then typed again.
    void setPassword(const std::string& file, const std::string& first, const std::string& again) {
        // Field 101 takes the text and 201 confirms. The second dialog is the confirmation, so a
        // call with "chiave" and "CHIAVE" checks that the two may differ in case.
        p.user.expectDialog("PASSWD2").type(101, first).press(201);
        p.user.expectDialog("PASSWD3").type(101, again).press(201);
        // Both dialogs are queued before the call that shows them.
        PASSWD2(file);
    }
};

// A new file gets a table of 1859 bytes, which is the 1858-byte header plus the end byte and no
// records. It also gets an index, a settings file that keeps the letter case typed while the table
// name is in capitals, and the first entry of the recent-files list.
TEST_F(FileCommands, NewFileWritesTableIndexAndSettingsAndOpensIt) {
    p.createInvoiceFile(at("fatture"));
    ASSERT_TRUE(shown(at("fatture")));
    EXPECT_EQ(p.user.children.size(), 1u);
    EXPECT_EQ(p.user.children[0]->caption, at("fatture"));
    EXPECT_TRUE(fs::exists(at("FATTURE.DBF")));
    EXPECT_TRUE(fs::exists(at("FATTURE.NTX")));
    EXPECT_EQ(fs::file_size(at("FATTURE.DBF")), 1859u);
    // Each value carries a leading type letter, C for text, N for number and L for logical;
    // CFG_9999 holds only C because no password is set.
    EXPECT_EQ(readFileBytes(at("fatture.CFG")),
              "[Vars]\r\nCFG_0001=CKOBA_Software_VARDO!\r\nCFG_9999=C\r\nCFG_ART1=L.F.\r\nCFG_INPS=N0\r\n"
              "CFG_IVA=N0\r\nCFG_RA=N0\r\n");
    EXPECT_EQ(readFileBytes(at("USER.USR")), "[Mru]\r\nMru1=" + at("fatture") + "\r\n");
    // The next file dialog opens in the folder of the file chosen.
    p.user.expectSaveFile("Nuovo", std::nullopt);
    // A nullopt answer cancels the save dialog, so NUOVO returns without making a file.
    NUOVO(*p.frame);
    EXPECT_EQ(p.user.fileDialogs.back().folder, p.folder.path());
    // Closing the window removes the index and keeps the table.
    closeWindows();
    EXPECT_FALSE(fs::exists(at("FATTURE.NTX")));
    EXPECT_TRUE(fs::exists(at("FATTURE.DBF")));
    p.user.finish();
}

TEST_F(FileCommands, NewFileRefusalsOfferTheDialogAgain) {
    p.createInvoiceFile(at("aperto"));
    struct Case {
        std::string chosen, message;
    } cases[] = {
        {at("fatture.ADBF"), kOnly},
        {at("clienti"), "Impossibile sovrascrivere il file CLIENTI.DBF.;Indicare un nuovo nome."},
        {at("CLIENTI.DBF"), "Impossibile sovrascrivere il file CLIENTI.DBF.;Indicare un nuovo nome."},
        {at("aperto"), kInUseHere},
    };
    // Each refusal shows its message and then the same save dialog again, which the script
    // cancels. The customer archive's name is refused with or without its extension, and aperto is
    // refused because this frame already shows it.
    for (const auto& c : cases) {
        p.user.expectSaveFile("Nuovo", c.chosen).expectMessage(c.message).expectSaveFile("Nuovo", std::nullopt);
        NUOVO(*p.frame);
        p.user.finish();
    }
}

TEST_F(FileCommands, NewFileOverAnExistingOneAsksAndStartsEmpty) {
    makeClosedFile(at("vecchio"));
    // Cancel keeps the old file and asks for another name.
    p.user.expectSaveFile("Nuovo", at("vecchio"))
        .expectMessage("Sostituire il file esistente?", BTN_CANCEL)
        .expectSaveFile("Nuovo", std::nullopt);
    NUOVO(*p.frame);
    // Cancel leaves the old table with its two records, so it stays larger than an empty one.
    EXPECT_GT(fs::file_size(at("VECCHIO.DBF")), 1859u);

    p.user.expectSaveFile("Nuovo", at("vecchio")).expectMessage("Sostituire il file esistente?", BTN_OK);
    NUOVO(*p.frame);
    EXPECT_TRUE(shown(at("vecchio")));
    EXPECT_EQ(db().current().keyCount(), 0u);
    // OK replaces it with an empty table of 1859 bytes and fresh settings, so no password
    // survives.
    EXPECT_EQ(fs::file_size(at("VECCHIO.DBF")), 1859u);
    EXPECT_FALSE(HASPASSWD(at("vecchio")));
    p.user.finish();
}

TEST_F(FileCommands, NewFileHeldByAnotherInstanceIsRefused) {
    makeClosedFile(at("altrui"));
    // A shared hold by another process is enough to block the replacement, and the refusal comes
    // only after the user has confirmed it.
    OtherInstance other(at("ALTRUI.DBF"), os::File::Share::Shared);
    p.user.expectSaveFile("Nuovo", at("altrui"))
        .expectMessage("Sostituire il file esistente?", BTN_OK)
        .expectMessage(kInUseElsewhere)
        .expectSaveFile("Nuovo", std::nullopt);
    NUOVO(*p.frame);
    p.user.finish();
}

TEST_F(FileCommands, OpenPacksIndexesAndShowsTheLatestInvoice) {
    makeClosedFile(at("fatture"));
    // Choosing the .DBF name works as well as the bare path.
    p.user.expectOpenFile("Apri", at("FATTURE.DBF"));
    APRI(*p.frame);
    ASSERT_TRUE(shown(at("FATTURE")));
    WorkArea& t = db().current();
    EXPECT_EQ(t.recordCount(), 1u); // the deleted invoice is gone for good
    EXPECT_EQ(t.text("CLIENTE").substr(0, 5), "ROSSI");
    // Opening builds the index again, after closing had removed it.
    EXPECT_TRUE(fs::exists(at("FATTURE.NTX")));
    p.user.finish();
}

TEST_F(FileCommands, OpenRefusalsOfferTheDialogAgain) {
    makeClosedFile(at("fatture"));
    // A folder named senza sits beside SENZA.DBF, which has no settings file. The file altro has
    // settings whose CFG_0001 is not the program's own, so it is refused as foreign.
    fs::create_directory(at("senza"));
    test::writeFileBytes(at("SENZA.DBF"), readFileBytes(at("FATTURE.DBF")));
    test::writeFileBytes(at("altro.DBF"), readFileBytes(at("FATTURE.DBF")));
    test::writeFileBytes(at("altro.CFG"), "[Vars]\r\nCFG_0001=CALTRO\r\n");
    struct Case {
        std::string chosen, message;
    } cases[] = {
        {at("fatture.ADBF"), kOnly},
        {at("manca"), kMissing},
        {at("SENZA.DBF"), kMissing},
        {at("altro.DBF"), "Il file specificato non è di Vardo!."},
    };
    for (const auto& c : cases) {
        p.user.expectOpenFile("Apri", c.chosen).expectMessage(c.message).expectOpenFile("Apri", std::nullopt);
        APRI(*p.frame);
        p.user.finish();
    }
    // No refusal leaves a window open.
    EXPECT_TRUE(p.frame->windows().empty());
}

// What the program makes of a damaged table when the user opens it: one
// message naming it, the open dialog again, and not a byte written.
TEST_F(FileCommands, ADamagedTableIsRefusedUntouched) {
    makeClosedFile(at("fatture"));
    const std::string good = readFileBytes(at("FATTURE.DBF"));
    // Offsets in the saved invoice table: the header is 1858 bytes and each record is 1225 bytes.
    // The second record therefore starts at 1858 + 1225 = 3083, and its first byte is its deletion
    // flag.
    const size_t header = 1858, record = 1225;
    // Writes into the field descriptors, which in the dBASE layout begin after the 32-byte file
    // header; offset 2 lies inside the first field's name and offset 11 is its type byte.
    auto numero = [](std::string& b, size_t at, char c) { b[32 + at] = c; };
    struct Case {
        const char* damage;
        std::function<void(std::string&)> apply;
    };
    const Case cases[] = {
        {"header length one short", [](std::string& b) { b[8] = static_cast<char>(b[8] - 1); }},
        {"header length one long", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }},
        {"one record fewer counted, no end byte",
         [](std::string& b) {
             // Byte 4 is the low byte of the record count, which is 2 here, so both 1 and 3
             // disagree with the file's length; this case also drops the final end byte.
             b[4] = 1;
             b.pop_back();
         }},
        {"one record more counted", [](std::string& b) { b[4] = 3; }},
        {"a field name damaged", [&](std::string& b) { numero(b, 2, 'X'); }},
        {"a field type damaged", [&](std::string& b) { numero(b, 11, 'L'); }},
        {"a record without its deletion flag", [&](std::string& b) { b[header + record] = '\0'; }},
    };
    // Each case starts again from the good bytes, so damage never accumulates from one case to the
    // next.
    for (const Case& c : cases) {
        std::string bytes = good;
        c.apply(bytes);
        test::writeFileBytes(at("FATTURE.DBF"), bytes);
        p.user.expectOpenFile("Apri", at("FATTURE.DBF"))
            .expectMessage("Il file " + at("FATTURE.DBF") + " risulta corrotto.")
            .expectOpenFile("Apri", std::nullopt);
        APRI(*p.frame);
        p.user.finish();
        EXPECT_TRUE(p.frame->windows().empty()) << c.damage;
        // The table must be byte-identical afterwards and no .1 backup may exist, unlike on the
        // upgrade path below.
        EXPECT_EQ(readFileBytes(at("FATTURE.DBF")), bytes) << c.damage;
        EXPECT_FALSE(fs::exists(at("FATTURE.1.DBF"))) << c.damage;
    }
}

TEST_F(FileCommands, AnOldTableIsUpgradedAndItsOriginalKept) {
    makeClosedFile(at("fatture"));
    // The older schema is the current one without its XML field, and that gap is what makes the
    // open upgrade the table.
    Schema older;
    for (FieldDesc f : invoiceSchema())
        if (f.name != "XML") older.push_back(f);
    DBGEN(at("VECCHIO"), older);
    DBOPEN(true, at("VECCHIO"), "", false, false);
    DBAPP();
    db().current().put("NUMERO", 4.0);
    db().current().put("CLIENTE", std::string("ROSSI"));
    CLOSEALL();
    // The settings of fatture were written with a lower-case name, so they are found regardless of
    // case, then copied so that VECCHIO passes the program's own check.
    fs::copy_file(os::findCaseless(at("fatture.CFG")), at("VECCHIO.CFG"));
    const std::string original = readFileBytes(at("VECCHIO.DBF"));

    p.user.expectOpenFile("Apri", at("VECCHIO.DBF"))
        .expectMessage("Il file " + at("VECCHIO.DBF") + " è stato aggiornato.;L'originale è conservato in " +
                       at("VECCHIO.1.DBF") + ".");
    APRI(*p.frame);
    p.user.finish();
    ASSERT_TRUE(shown(at("VECCHIO")));
    WorkArea& t = db().current();
    // After the upgrade the structure matches the current schema, and the old record keeps its
    // values.
    EXPECT_EQ(t.structure(), invoiceSchema());
    EXPECT_EQ(t.number("NUMERO"), 4);
    EXPECT_EQ(t.text("CLIENTE").substr(0, 5), "ROSSI");
    // The original bytes are kept unchanged in VECCHIO.1.DBF.
    EXPECT_EQ(readFileBytes(at("VECCHIO.1.DBF")), original);
}

TEST_F(FileCommands, AFileIsShownOnceAndHeldAgainstOtherNames) {
    makeClosedFile(at("fatture"));
    p.user.expectOpenFile("Apri", at("fatture"));
    APRI(*p.frame);
    // The same path character for character: this instance shows it.
    p.user.expectOpenFile("Apri", at("fatture")).expectMessage(kInUseHere).expectOpenFile("Apri", std::nullopt);
    APRI(*p.frame);
    // Another letter case names the same table: held, as by another user.
    p.user.expectOpenFile("Apri", at("FATTURE")).expectMessage(kInUseElsewhere).expectOpenFile("Apri", std::nullopt);
    APRI(*p.frame);
    // Neither refusal opened a second window.
    EXPECT_EQ(p.frame->windows().size(), 1u);
    p.user.finish();
}

// The .DBF extension is looked for only in the file name, so the dot in dati.2024 does not count
// as one.
TEST_F(FileCommands, ADotInAFolderNameIsNoExtension) {
    fs::create_directory(at("dati.2024"));
    p.createInvoiceFile(at("dati.2024/fatture"));
    closeWindows();
    p.user.expectOpenFile("Apri", at("dati.2024/FATTURE.DBF"));
    APRI(*p.frame);
    EXPECT_TRUE(shown(at("dati.2024/FATTURE")));
    p.user.finish();
}

TEST_F(FileCommands, PathsWithAccentsReachTheDiskAsTheSystemNamesThem) {
    fs::create_directory(fs::u8path(p.folder.path() + "/Contabilità"));
    const std::string file = at("Contabilit\xE0/fatture"); // Windows-1252 in the program
    p.createInvoiceFile(file);
    // On disk the folder has its UTF-8 name; the program's single-byte name must map to it both
    // when the file is written and when it is opened later.
    EXPECT_TRUE(fs::exists(fs::u8path(p.folder.path() + "/Contabilità/FATTURE.DBF")));
    EXPECT_TRUE(fs::exists(fs::u8path(p.folder.path() + "/Contabilità/fatture.CFG")));
    closeWindows();
    p.user.expectOpenFile("Apri", file + ".DBF");
    APRI(*p.frame);
    EXPECT_TRUE(shown(file));
    p.user.finish();
}

TEST_F(FileCommands, OpenAsksThePasswordUnlessTheRightOneWasGiven) {
    makeClosedFile(at("segreto"));
    // The confirmation differs only in case and is accepted; the password is kept in capitals.
    setPassword(at("segreto"), "chiave", "CHIAVE");

    APRI(*p.frame, at("segreto"), "CHIAVE"); // the command-line password: no question
    EXPECT_TRUE(shown(at("segreto")));
    closeWindows();

    p.user.expectDialog("PASSWD").type(101, "chiave").press(201);
    APRI(*p.frame, at("segreto"), "chiave"); // not in capitals: asked
    EXPECT_TRUE(shown(at("segreto")));
    closeWindows();

    p.user.expectDialog("PASSWD").type(101, "sbagliata").press(201)
        .expectMessage("Password non corretta.")
        .expectOpenFile("Apri", std::nullopt);
    // After a wrong password the open dialog is offered again, and the script cancels it.
    APRI(*p.frame, at("segreto"));
    EXPECT_FALSE(shown(at("segreto")));
    p.user.finish();
}

TEST_F(FileCommands, CopyMakesAByteForByteCopyWithItsPassword) {
    makeClosedFile(at("origine"));
    setPassword(at("origine"), "abc", "abc");
    // Field 101 takes the source and 103 the target, and the target may be typed with its
    // extension.
    p.user.expectDialog("COPIAFILE").type(101, at("origine")).type(103, at("copia.DBF")).press(201);
    COPIA(*p.frame);
    EXPECT_EQ(readFileBytes(at("COPIA.DBF")), readFileBytes(at("ORIGINE.DBF")));
    EXPECT_EQ(readFileBytes(at("copia.CFG")), readFileBytes(at("origine.CFG")));
    // The copy carries the settings file, so its password is the source's, in capitals.
    EXPECT_EQ(GETPASSWD(at("copia")), "ABC");
    // A wait window opens for the copy and closes after it.
    EXPECT_EQ(p.user.waitLog, (std::vector<std::string>{"open Attendere: Copia in corso.", "close"}));
    EXPECT_TRUE(p.frame->windows().empty());
    p.user.finish();
}

TEST_F(FileCommands, CopyRefusalsKeepTheTexts) {
    makeClosedFile(at("origine"));
    p.createInvoiceFile(at("aperto"));
    struct Case {
        std::string source, target, message;
    } cases[] = {
        {"", at("x"), "Campo non valido."},
        {at("manca"), at("x"), "Il file da copiare non esiste o è incompleto."},
        {at("origine.ADBF"), at("x"), kOnly},
        {at("origine"), at("a|b"), "Nome nuovo file non valido."},
        {at("origine"), at("aperto"), "Il nuovo file specificato è attualmente in uso.;Indicare un nuovo nome."},
    };
    for (const auto& c : cases) {
        p.user.expectDialog("COPIAFILE").type(101, c.source).type(103, c.target).press(201).expectMessage(c.message);
        // For an empty field the message appears while the dialog is still up, so 202 goes to that
        // same dialog; for every other refusal the dialog is shown anew and then cancelled.
        if (c.message == "Campo non valido.")
            p.user.press(202);
        else
            p.user.expectDialog("COPIAFILE").press(202);
        COPIA(*p.frame);
        p.user.finish();
    }
    // After a refusal the dialog shows the paths absolute and without extension.
    p.user.expectDialog("COPIAFILE").type(101, "manca.DBF").type(103, "x").press(201)
        .expectMessage("Il file da copiare non esiste o è incompleto.")
        .expectDialog("COPIAFILE")
        .inspect([&](Dialog& d) {
            // The field values are padded with blanks, hence the trim.
            EXPECT_EQ(trimRight(asText(d.ITEM(101)->value)), at("manca"));
            EXPECT_EQ(trimRight(asText(d.ITEM(103)->value)), at("x"));
        })
        .press(202);
    COPIA(*p.frame);
    p.user.finish();
}

TEST_F(FileCommands, CopyOfATableHeldOpenFailsAndLeavesNoTarget) {
    makeClosedFile(at("origine"));
    // An exclusive hold by another process makes the source unreadable; the message names the
    // table as it is found on disk.
    OtherInstance other(at("ORIGINE.DBF"), os::File::Share::Exclusive);
    p.user.expectDialog("COPIAFILE").type(101, at("origine")).type(103, at("copia")).press(201)
        .expectMessage("Impossibile accedere al file " + at("ORIGINE.DBF") + ".") // the folder as it is
        .expectDialog("COPIAFILE").press(202);
    COPIA(*p.frame);
    // A failed copy must leave neither the target table nor its settings file.
    EXPECT_FALSE(fs::exists(at("COPIA.DBF")));
    EXPECT_FALSE(fs::exists(at("copia.CFG")));
    p.user.finish();
}

// Files are found whatever the case of their names, so the extension may be
// typed in any case in every file command.
TEST_F(FileCommands, AnExtensionInAnyCaseIsAccepted) {
    p.user.expectSaveFile("Nuovo", at("nuovo.dbf"));
    NUOVO(*p.frame);
    EXPECT_TRUE(shown(at("nuovo")));
    closeWindows();
    makeClosedFile(at("origine"));
    p.user.expectDialog("COPIAFILE").type(101, at("origine.dbf")).type(103, at("copia.Dbf")).press(201);
    COPIA(*p.frame);
    EXPECT_EQ(readFileBytes(at("COPIA.DBF")), readFileBytes(at("ORIGINE.DBF")));
    p.user.expectOpenFile("Apri", at("copia.dBf"));
    APRI(*p.frame);
    EXPECT_TRUE(shown(at("copia")));
    closeWindows();
    p.user.expectDialog("ELIMINA").type(101, at("copia.dbf")).press(201)
        .expectMessage("Confermi la cancellazione?", BTN_OK);
    ELIMINA(*p.frame);
    EXPECT_FALSE(fs::exists(at("COPIA.DBF")));
    p.user.finish();
}

TEST_F(FileCommands, CopyOntoItselfLeavesTheFileIntact) {
    makeClosedFile(at("stesso"));
    const std::string before = readFileBytes(at("STESSO.DBF"));
    p.user.expectDialog("COPIAFILE").type(101, at("stesso")).type(103, at("STESSO.DBF")).press(201)
        .expectMessage("Sostituire il file esistente?", BTN_OK);
    COPIA(*p.frame);
    // Confirming the replacement of a file by itself leaves its bytes and its settings as they
    // were.
    EXPECT_EQ(readFileBytes(at("STESSO.DBF")), before);
    EXPECT_FALSE(readFileBytes(at("stesso.CFG")).empty());
    p.user.finish();
}

TEST_F(FileCommands, DeleteAsksAndRefusesFilesInUse) {
    makeClosedFile(at("via"));
    p.createInvoiceFile(at("aperto"));
    // The exact path of the open file is refused at once. Another letter case of the same name is
    // first confirmed and then refused as held by another user. A cancel returns to the dialog,
    // and pressing 201 again without retyping deletes via.
    p.user.expectDialog("ELIMINA").type(101, at("aperto")).press(201)
        .expectMessage("Impossibile cancellare il file;in quanto attualmente in uso.")
        .expectDialog("ELIMINA").type(101, at("APERTO")).press(201)
        .expectMessage("Confermi la cancellazione?", BTN_OK)
        .expectMessage("Impossibile cancellare il file;in quanto attualmente utilizzato;da un altro utente.")
        .expectDialog("ELIMINA").type(101, at("via")).press(201)
        .expectMessage("Confermi la cancellazione?", BTN_CANCEL)
        .expectDialog("ELIMINA").press(201)
        .expectMessage("Confermi la cancellazione?", BTN_OK);
    ELIMINA(*p.frame);
    EXPECT_FALSE(fs::exists(at("VIA.DBF")));
    EXPECT_FALSE(fs::exists(at("via.CFG")));
    // The open file survives every attempt.
    EXPECT_TRUE(fs::exists(at("APERTO.DBF")));
    p.user.finish();
}

TEST_F(FileCommands, RecentFilesEntryOfADeletedFileOffersTheOpenDialog) {
    p.user.expectMessage(kMissing).expectOpenFile("Apri", std::nullopt);
    // A recent-files entry goes straight to openPath with no dialog first; a missing file gives
    // the missing message and then the open dialog.
    p.frame->commands.openPath(*p.frame, at("sparito"), "");
    p.user.finish();
}

} // namespace
} // namespace vardo
