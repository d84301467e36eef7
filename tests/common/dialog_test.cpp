/*
 * Exercises the dialog model through a ScriptedUser that plays the person's part: each step queued
 * with expectDialog or expectMessage is played when ui().runDialog or a message shows it, and
 * steps left unplayed fail the test. fiveFields builds the shared form; the tests check validation
 * on confirm, the question before discarding changes, combo boxes, refresh, pressing buttons by
 * index or label, control lookup and the about box.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "common/dialog.h"
#include "common/format.h"
#include "support/scripted_user.h"

namespace vardo {
namespace {

using test::ScriptedUser;

// Five entry fields: text, date, number, text, text with a rule.
Dialog fiveFields(bool asks) {
    Dialog d("PROVA", "Prova");
    // asks decides whether leaving with changes asks "Annullo le modifiche?" first.
    d.asksBeforeDiscard = asks;
    d.add({.id = 101, .kind = ControlKind::Label, .label = "Nome:"});
    d.add({.id = 102, .kind = ControlKind::Edit, .value = std::string(), .length = 10});
    d.add({.id = 103, .kind = ControlKind::Edit, .value = Date()});
    // Picture "999" holds at most three digits.
    d.add({.id = 104, .kind = ControlKind::Edit, .value = 0.0, .picture = "999"});
    d.add({.id = 105, .kind = ControlKind::Edit, .value = std::string(), .length = 5});
    // 106 is valid only when its trimmed text is not blank.
    d.add({.id = 106,
           .kind = ControlKind::Edit,
           .value = std::string(),
           .length = 5,
           .valid = [](const Value& v) { return !trim(asText(v)).empty(); }});
    // Tests press 201 to confirm (result 1) and 202 to cancel (result 2).
    addConfirmCancel(d);
    return d;
}

TEST(DialogRules, OnlyTheFirstFailureIsReportedAndFocused) {
    ScriptedUser user;
    Dialog d = fiveFields(false);
    // At the first confirm both 103 and 106 are bad, yet only the date is reported and focused;
    // 106's message comes at the next confirm.
    user.expectDialog("PROVA")
        .type(103, "31/02/2024")
        .press(201)
        .expectMessage("Data non valida.")
        .inspect([](Dialog& dlg) { EXPECT_EQ(dlg.focus(), dlg.indexOf(103)); })
        .type(103, "28/02/2024")
        .press(201)
        .expectMessage("Campo non valido.")
        .inspect([](Dialog& dlg) { EXPECT_EQ(dlg.focus(), dlg.indexOf(106)); })
        .type(106, "ok")
        .press(201);
    EXPECT_EQ(ui().runDialog(d), 1);
    // invalidMarks records each reported control's index, in order.
    EXPECT_EQ(user.invalidMarks, (std::vector<int>{d.indexOf(103), d.indexOf(106)}));
    EXPECT_EQ(asDate(d.ITEM(103)->value), Date::ymd(2024, 2, 28));
    user.finish();
}

TEST(DialogRules, TooLargeNumberIsReported) {
    ScriptedUser user;
    Dialog d = fiveFields(false);
    // 1234 needs four digits, more than "999" allows, so the edit shows *** and confirming reports
    // it; escape then ends with 0.
    d.setBoundValue(d.indexOf(104), 1234.0);
    EXPECT_EQ(d.ITEM(104)->edit.text, "***");
    user.expectDialog("PROVA").press(201).expectMessage("Numero troppo grande.").escape();
    EXPECT_EQ(ui().runDialog(d), 0);
    user.finish();
}

TEST(DialogRules, DisabledControlIsNeverValidated) {
    ScriptedUser user;
    Dialog d = fiveFields(false);
    // A when that returns false disables 106, so its empty value passes.
    d.ITEM(106)->when = [] { return false; };
    user.expectDialog("PROVA").press(201);
    EXPECT_EQ(ui().runDialog(d), 1);
    user.finish();
}

TEST(DialogRules, CancellingAModifiedEditorAsks) {
    ScriptedUser user;
    Dialog d = fiveFields(true);
    user.expectDialog("PROVA")
        .type(102, "Rossi")
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_NO)
        .inspect([](Dialog& dlg) {
            EXPECT_FALSE(dlg.ended());
            EXPECT_EQ(dlg.focus(), dlg.indexOf(102));
        })
        .press(202)
        .expectMessage("Annullo le modifiche?", BTN_YES);
    // The cancel button after a YES gives 2; each of the two questions comes with an 880 beep.
    EXPECT_EQ(ui().runDialog(d), 2);
    EXPECT_EQ(user.beeps, (std::vector<int>{880, 880}));
    user.finish();
}

TEST(DialogRules, UnchangedEditorAndPlainDialogsCloseAtOnce) {
    // With asks set but nothing typed, or with typing but asks off, escape closes with 0 and no
    // question.
    for (bool asks : {true, false}) {
        ScriptedUser user;
        Dialog d = fiveFields(asks);
        if (asks)
            user.expectDialog("PROVA").escape();
        else
            user.expectDialog("PROVA").type(102, "Rossi").escape();
        EXPECT_EQ(ui().runDialog(d), 0);
        user.finish();
    }
}

TEST(DialogRules, ComboTextBecomesItsValueOnConfirm) {
    ScriptedUser user;
    Dialog d("COMBO", "");
    d.add({.id = 106,
           .kind = ControlKind::ComboBox,
           .value = std::string(),
           .items = {"", "Rimessa diretta"},
           .valid = [](const Value& v) { return asText(v) == "30 giorni"; }});
    addConfirmCancel(d);
    // Index 0 is the combo, the only control added before the buttons.
    d.setComboText(0, "30 giorni");
    user.expectDialog("COMBO").press(201);
    EXPECT_EQ(ui().runDialog(d), 1);
    EXPECT_EQ(asText(d.ITEM(106)->value), "30 giorni");
    user.finish();
}

TEST(DialogRules, ComboTextStopsAtItsLength) {
    Dialog d("COMBO", "");
    d.add({.id = 109, .kind = ControlKind::ComboBox, .value = std::string(), .length = 8});
    d.focusTo(0);
    std::string answers;
    // typeChar accepts the first 8 characters and refuses the other 3.
    for (char c : std::string("Egr. Sig.ra")) answers += d.typeChar(c) ? 'y' : 'n';
    EXPECT_EQ(answers, "yyyyyyyynnn");
    EXPECT_EQ(d.ITEM(109)->edit.text, "Egr. Sig");
    // Text set directly is cut to the same 8 characters.
    d.setComboText(0, "Spettabile ditta"); // pasted or picked
    EXPECT_EQ(d.ITEM(109)->edit.text, "Spettabi");
}

TEST(DialogRules, RefreshShowsNewValuesButLeavesABadDate) {
    Dialog d = fiveFields(false);
    d.focusTo(d.indexOf(103));
    for (char c : std::string("99/99/2024")) d.typeChar(c);
    d.focusTo(d.indexOf(102));
    d.ITEM(104)->value = 42.0;
    d.ITEM(103)->value = Date::ymd(2024, 1, 1);
    // REFRESHALL rewrites 104 as " 42", right-aligned to the picture's three places, but keeps the
    // bad text typed into 103 rather than showing 01/01/2024.
    REFRESHALL(d);
    EXPECT_EQ(d.ITEM(104)->edit.text, " 42");
    EXPECT_EQ(d.ITEM(103)->edit.text, "99/99/2024");
}

// Every button is pressed through the model by its index: the rule of 201 and
// 202, an action in place of that rule, a button without an id, a disabled one.
TEST(DialogButtons, AnyButtonIsPressedByItsIndex) {
    struct Case {
        const char* what;
        Control button;
        int result; // -1: the dialog stays open
        int actions;
    };
    int actions = 0;
    auto count = [&actions] { ++actions; };
    const Case cases[] = {
        {"confirm", {.id = 201, .kind = ControlKind::Button}, 1, 0},
        {"cancel", {.id = 202, .kind = ControlKind::Button}, 2, 0},
        {"confirm with an action", {.id = 201, .kind = ControlKind::Button, .action = count}, -1, 1},
        {"without an id", {.kind = ControlKind::BitmapButton, .action = count}, -1, 1},
        {"disabled", {.kind = ControlKind::Button, .when = [] { return false; }, .action = count}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        actions = 0;
        Dialog d("BOTTONI", "");
        d.add({.id = 101, .kind = ControlKind::Edit, .value = std::string(), .length = 5});
        int index = d.add(c.button);
        // A result of -1 means the press left the dialog open.
        d.pressAt(index);
        EXPECT_EQ(d.ended() ? d.result() : -1, c.result);
        EXPECT_EQ(actions, c.actions);
    }
}

TEST(DialogButtons, TheScriptedUserPressesAButtonWithoutAnIdByItsText) {
    ScriptedUser user;
    int searched = 0;
    Dialog d("CERCA", "");
    d.add({.kind = ControlKind::Button, .label = "&Cerca", .action = [&] { ++searched; }});
    addConfirmCancel(d);
    // pressLabelled matches the label without its & marker; Cerca runs its action and leaves the
    // dialog open, Conferma closes it with 1.
    user.expectDialog("CERCA").pressLabelled("Cerca").pressLabelled("Conferma");
    EXPECT_EQ(ui().runDialog(d), 1);
    EXPECT_EQ(searched, 1);
}

TEST(ScriptedUserChecks, StepsLeftUnplayedFailTheTest) {
    // The ScriptedUser's destruction reports the unplayed step as a nonfatal failure with this
    // text, which EXPECT_NONFATAL_FAILURE catches.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.expectMessage("Mai mostrato.");
        },
        "never showed what the script expected next: message \"Mai mostrato.\"");
}

TEST(DialogLookup, ByIdPositionAndName) {
    Dialog d = fiveFields(false);
    d.ITEM(105)->name = "cPagamento";
    EXPECT_EQ(d.ITEM(104)->id, 104);
    EXPECT_EQ(d.ITEM(999), nullptr);
    // CTL by position counts from one: CTL(2) is the second control added, 102, after label 101.
    EXPECT_EQ(d.CTL(2)->id, 102);
    EXPECT_EQ(d.CTL(99), nullptr);
    // cPag, only part of the name, finds cPagamento.
    EXPECT_EQ(d.CTL("cPag")->id, 105);
    EXPECT_EQ(d.CTL("nothing"), nullptr);
}

TEST(AboutBox, ShowsNameVersionYearAndCloses) {
    ScriptedUser user;
    user.expectDialog("INFOS")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.ITEM(101)->bitmap, "KOBA");
            EXPECT_EQ(d.ITEM(102)->label, "VARDO! - Fatturazione");
            EXPECT_EQ(d.ITEM(103)->label, "Versione: 1.74");
            EXPECT_EQ(d.ITEM(104)->label, "2026 KOBA Software");
            EXPECT_EQ(d.ITEM(201)->label, "&Chiudi");
        })
        .press(201);
    // The version gets the "Versione: " prefix in 103, the year leads the text of 104, and 201,
    // labelled &Chiudi, closes the box.
    INFOS("VARDO! - Fatturazione", "1.74", "2026");
    user.finish();
}

} // namespace
} // namespace vardo
