/*
 * Tests the error handler, which turns a VardoError's general, sub and OS codes into a message, an
 * outcome and a report. DEFERROR shows its text through a ScriptedUser and returns Abandoned,
 * Defaulted or ProgramEnds. ERRORMESSAGE builds the report line that names the raising function
 * and line, and errorReportAddress turns that report into a mailto address. guarded runs a step
 * and reports what it throws. Each test arms its ScriptedUser with the expected messages and calls
 * finish, so a missing or extra message fails the test, and the shared NETERR flag is reset with
 * setNetErr between cases.
 */
#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "common/error.h"
#include "platform/os.h"
#include "support/scripted_user.h"

namespace vardo {
namespace {

using test::ScriptedUser;

// Builds an error of the DBF subsystem with the given codes and file name; every other field stays
// as constructed until a test sets it.
VardoError errorOf(int gen, int sub, int os, std::string file) {
    VardoError e;
    e.genCode = gen;
    e.subCode = sub;
    e.osCode = os;
    e.fileName = std::move(file);
    e.subsystem = "DBF";
    return e;
}

struct MessageRow {
    int gen, sub, os;
    const char* file;
    const char* message;
};

TEST(ErrorHandler, MessageRowsShowTheirTextAndAbandonTheStep) {
    // Only the name part of the file is upper-cased in the message, so "/mnt/a.dbf" shows as
    // "/mnt/A.DBF". OS codes 27 and 31 give the same text. An empty name still leaves the trailing
    // space before the full stop.
    const MessageRow rows[] = {
        {EG_OPEN, 0, os::NotReady, "/mnt/a.dbf", "Disco /mnt/A.DBF non pronto."}, // the folder as it is
        {EG_OPEN, 0, 27, "x", "Disco X non formattato."},
        {EG_OPEN, 0, 31, "x", "Disco X non formattato."},
        {EG_WRITE, 0, os::WriteProtected, "f.dbf", "Disco F.DBF protetto da scrittura."},
        {EG_CREATE, 0, os::CannotMakeEntry, "d", "Directory D piena."},
        {EG_WRITE, ES_COPY_INCOMPLETE, 0, "c.dbf", "Spazio sul disco C.DBF insufficiente."},
        {EG_WRITE, 0, os::DiskFull, "c.dbf", "Spazio sul disco C.DBF insufficiente."},
        {EG_OPEN, 0, os::AccessDenied, "fatture.dbf", "Impossibile accedere al file FATTURE.DBF."},
        {EG_OPEN, 0, os::PathNotFound, "/no/f.dbf", "Percorso /no/F.DBF non trovato."},
        {EG_OPEN, 0, os::FileNotFound, "f.dbf", "Impossibile aprire il file F.DBF."},
        {EG_READ, ES_CORRUPT_TABLE, 0, "f.dbf", "Il file F.DBF risulta corrotto."},
        {EG_CORRUPTION, 0, 0, "f.ntx", "Il file F.NTX risulta corrotto."},
        {EG_WRITE, 0, os::OtherError, "/home/u/f.dbf", "Impossibile scrivere il file /home/u/F.DBF."},
        {EG_CREATE, 0, os::OtherError, "f.pk$", "Impossibile scrivere il file F.PK$."},
        {EG_CLOSE, 0, os::OtherError, "f.dbf", "Impossibile scrivere il file F.DBF."},
        {EG_READ, 0, os::OtherError, "f.dbf", "Impossibile leggere il file F.DBF."},
        {EG_OPEN, 0, os::FileNotFound, "", "Impossibile aprire il file ."},
    };
    for (const auto& row : rows) {
        // A fresh ScriptedUser for each row ties a missing or unexpected message to that row,
        // whose text is streamed into any failure.
        ScriptedUser user;
        user.expectMessage(row.message);
        EXPECT_EQ(DEFERROR(errorOf(row.gen, row.sub, row.os, row.file)), ErrorOutcome::Abandoned)
            << row.message;
        user.finish();
    }
}

TEST(ErrorHandler, AutomationErrorShowsItsDescription) {
    ScriptedUser user;
    VardoError e = errorOf(EG_OLE, 0, 0, "");
    e.subsystem = "CDO";
    e.description = "Server non raggiungibile";
    // The user sees text in UTF-8 while ERRORMESSAGE returns code-page text, so it is converted
    // before being compared. An EG_OLE error shows its whole report, not a row text.
    user.expectMessage(cp1252ToUtf8(ERRORMESSAGE(e)));
    EXPECT_EQ(DEFERROR(e), ErrorOutcome::Abandoned);
    user.finish();
}

TEST(ErrorHandler, QuietRowsSetTheNetworkFlagOrYieldTheDefault) {
    ScriptedUser user; // nothing expected: any message fails the test
    setNetErr(false);
    // A division by zero with this subcode defaults without any message and leaves NETERR false,
    // whereas the sharing violation and EG_APPENDLOCK below default only because canDefault is
    // set, and both raise NETERR.
    EXPECT_EQ(DEFERROR(errorOf(EG_ZERODIV, 1340, 0, "")), ErrorOutcome::Defaulted);
    EXPECT_FALSE(NETERR());

    VardoError shared = errorOf(EG_OPEN, 0, os::SharingViolation, "f.dbf");
    shared.canDefault = true;
    EXPECT_EQ(DEFERROR(shared), ErrorOutcome::Defaulted);
    EXPECT_TRUE(NETERR());

    setNetErr(false);
    VardoError append = errorOf(EG_APPENDLOCK, 0, 0, "f.dbf");
    append.canDefault = true;
    EXPECT_EQ(DEFERROR(append), ErrorOutcome::Defaulted);
    EXPECT_TRUE(NETERR());
    setNetErr(false);

    EXPECT_EQ(safeDivide(10, 0), 0.0);
    EXPECT_EQ(safeDivide(10, 4), 2.5);
    user.finish();
}

TEST(ErrorHandler, SharingViolationWithoutDefaultIsReported) {
    ScriptedUser user;
    VardoError e = errorOf(EG_OPEN, 0, os::SharingViolation, "f.dbf");
    // Without canDefault the sharing violation shows the report plus the mail question. BTN_CANCEL
    // ends the program without opening any address.
    user.expectMessage(cp1252ToUtf8(ERRORMESSAGE(e)) + ";;Inviare rapporto di errore via email?", BTN_CANCEL);
    EXPECT_EQ(DEFERROR(e), ErrorOutcome::ProgramEnds);
    EXPECT_TRUE(user.opened.empty());
    user.finish();
}

TEST(ErrorMessage, IsBuiltFromItsPieces) {
    VardoError e = errorOf(EG_OPEN, 1001, 0, "C:/X.DBF");
    e.description = "Open error";
    e.where = std::source_location::current();
    const std::string tail = ";Function: " + std::string("vardo::{anonymous}::ErrorMessage_IsBuiltFromItsPieces_Test::TestBody") +
                             "  Line: " + std::to_string(e.where.line());
    // The layout is severity word, subsystem/subCode, description, then ": " and the file,
    // followed by ";Function: <qualified name>  Line: <n>" taken from where.
    EXPECT_EQ(ERRORMESSAGE(e), "Error DBF/1001  Open error: C:/X.DBF" + tail);

    e.severity = 1;
    e.subsystem.clear();
    e.subCode = 0;
    e.fileName.clear();
    e.operation = "Append";
    e.description.clear();
    EXPECT_EQ(ERRORMESSAGE(e), "Warning ?\?\?/?\?\?: Append" + tail);
}

// Raises as any routine of the program does, to see the place reported.
[[gnu::noinline]] void raiseInHere(int& line) {
    // Records the line of the throw below, which the report must name as the place of the error.
    line = __LINE__ + 1;
    throw dataTypeError("Z");
}

TEST(ErrorReport, NamesTheRaisingRoutineAndOffersMail) {
    ScriptedUser user;
    int line = 0;
    std::string description;
    try {
        raiseInHere(line);
    } catch (const VardoError& e) {
        description = ERRORMESSAGE(e);
    }
    EXPECT_NE(description.find(";Function: vardo::{anonymous}::raiseInHere  Line: " + std::to_string(line)),
              std::string::npos)
        << description;

    // Answering BTN_OK to the mail question opens exactly one address, built from the program path
    // and the same report, and then ends the program with ProgramEnd.
    user.expectMessage(cp1252ToUtf8(description) + ";;Inviare rapporto di errore via email?", BTN_OK);
    bool ended = false;
    try {
        guarded([&] { raiseInHere(line); });
    } catch (const ProgramEnd&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    ASSERT_EQ(user.opened.size(), 1u);
    EXPECT_EQ(user.opened[0], errorReportAddress(os::programPath(), description));
    user.finish();
}

TEST(ErrorReport, AddressEscapesWhatMailtoDoesNotAllow) {
    const std::string description = "Error DBF/7  100% #1 a?b & c/d"_cp + "\xE8" + ";Function: f  Line: 3";
    // The body begins with "Applicazione: " and the program path. ';' becomes %0d%0a, while space,
    // '/', '%', '#', '?' and '&' are escaped and ':' is kept. The code-page byte E8 is written as
    // its UTF-8 bytes C3 A8.
    EXPECT_EQ(errorReportAddress("/opt/vardo", description),
              "mailto:?subject=Rapporto%20di%20errore&body=Applicazione:%20%2Fopt%2Fvardo%0d%0a%0d%0a"
              "Error%20DBF%2F7%20%20100%25%20%231%20a%3Fb%20%26%20c%2Fd%C3%A8%0d%0aFunction:%20f%20%20Line:%203");
}

TEST(GuardedStep, ReturnsFalseAfterTheMessageAndTrueOtherwise) {
    ScriptedUser user;
    user.expectMessage("Impossibile aprire il file A.DBF.");
    // guarded catches the file error, shows its message and returns false; a step that completes
    // returns true with nothing shown.
    EXPECT_FALSE(guarded([] { throw fileError(EG_OPEN, os::FileNotFound, "a.dbf"); }));
    EXPECT_TRUE(guarded([] {}));
    user.finish();
}

} // namespace
} // namespace vardo
