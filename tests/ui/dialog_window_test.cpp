/*
 * Runs Dialog models through QtUserInterface::runDialog and drives the shown window with QTest
 * from whenModal handlers. runDialog blocks until the dialog closes, so each handler is registered
 * before the call that opens its window, and nested handlers cover messages raised from inside the
 * dialog. Controls are found by object names equal to their ids. The tests check pictures,
 * validation, layout, tab order, control kinds, errors raised by actions, the default button and
 * hidden fields. They also check what runDialog returns and what it writes back into the model.
 */
#include "common/dialog.h"
#include "common/error.h"
#include "ui/grid_view.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace vardo {
namespace {

using test::waitUntil;
using test::whenModal;

// EXPECT_NE records a missing control without stopping the test, so callers may get nullptr back.
template <class W> W* control(QWidget* dialog, int id) {
    W* found = dialog->findChild<W*>(QString::number(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

// Maps into the dialog's coordinates, so controls with different parents can be compared.
QRect inDialog(QWidget* dialog, QWidget* w) {
    return QRect(w->mapTo(dialog, QPoint()), w->size());
}

// The name, a date and an amount, with the question before discarding.
Dialog entryDialog() {
    Dialog d("PROVA", "Prova");
    // Makes Esc ask "Annullo le modifiche?" instead of closing at once, as the second test shows.
    d.asksBeforeDiscard = true;
    d.add({.id = 101, .kind = ControlKind::Label, .label = "&Nome:"});
    // The value is padded with blanks to 20 characters: typing "rossi" leaves it followed by 15
    // blanks.
    d.add({.id = 102, .kind = ControlKind::Edit, .value = std::string(), .length = 20});
    d.add({.id = 103, .kind = ControlKind::Edit, .label = "Data:", .value = Date()});
    d.add({.id = 104,
           .kind = ControlKind::Edit,
           .label = "Importo:",
           .value = 0.0,
           .picture = "@E 999,999.99"});
    d.add({.id = 105, .kind = ControlKind::CheckBox, .label = "Pagata", .value = false});
    // The tests use this to add button 201, the default Conferma, and button 202.
    addConfirmCancel(d);
    return d;
}

class DialogWindowTest : public ::testing::Test {
protected:
    QtUserInterface ui;
};

TEST_F(DialogWindowTest, KeysTypeWhatThePictureSays) {
    Dialog d = entryDialog();
    whenModal([&](QWidget* shown) {
        auto* name = control<QLineEdit>(shown, 102);
        auto* amount = control<QLineEdit>(shown, 104);
        // The focus starts on field 102 because the label 101 is never focused.
        ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
        QTest::keyClicks(name, "rossi");
        EXPECT_EQ(name->text().toStdString(), "rossi               ");
        QTest::keyClick(name, Qt::Key_Tab);
        // The second Tab moves from the date field 103 to the amount 104.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(amount->hasFocus());
        EXPECT_EQ(amount->selectedText(), amount->text()); // typing replaces it
        // Of "12.5-x", the point is taken as the decimal comma, while "-" and "x" are refused,
        // leaving "12,5".
        QTest::keyClicks(amount, "12.5-x");
        EXPECT_EQ(amount->text(), "12,5");
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_TRUE(control<QCheckBox>(shown, 105)->hasFocus());
        // Leaving the field formats it with two decimals: "12,5" becomes "12,50".
        EXPECT_EQ(amount->text().trimmed(), "12,50");
        // Return presses the default button, so runDialog returns 1 and the values reach the model
        // as checked below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the default button
    });
    EXPECT_EQ(ui.runDialog(d), 1);
    EXPECT_EQ(asText(d.ITEM(102)->value), "rossi               ");
    EXPECT_DOUBLE_EQ(asNumber(d.ITEM(104)->value), 12.5);
}

TEST_F(DialogWindowTest, BadDateIsMarkedRedAndKeepsTheFocusAndEscAsks) {
    Dialog d = entryDialog();
    whenModal([&](QWidget* shown) {
        auto* date = control<QLineEdit>(shown, 103);
        auto* mark = shown->findChild<QWidget*>("invalidMark");
        ASSERT_NE(mark, nullptr);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
        // Tab moves from the name field to the date field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClicks(date, "31/02/2024");
        EXPECT_EQ(date->text(), "31/02/2024");

        // Registered before the click on Conferma, whose validation shows this modal message about
        // 31/02/2024.
        whenModal([&](QWidget* message) {
            auto* box = dynamic_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Data non valida.");
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            // Two red pixel lines just under the field while the message is up.
            QRect field = inDialog(shown, date);
            EXPECT_TRUE(mark->isVisible());
            // The mark is two pixels high, starts one pixel below the field and is as wide as the
            // field.
            EXPECT_EQ(mark->geometry(), QRect(field.left(), field.bottom() + 1, field.width(), 2));
            QImage drawn = shown->grab().toImage();
            for (int y : {field.bottom() + 1, field.bottom() + 2})
                EXPECT_EQ(drawn.pixelColor(field.center().x(), y), QColor(255, 0, 0));
            QTest::keyClick(box, Qt::Key_Return);
        });
        // After the message the dialog stays open, the mark is hidden again and the focus returns
        // to the bad field.
        QTest::mouseClick(control<QPushButton>(shown, 201), Qt::LeftButton);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(mark->isVisible());
        EXPECT_TRUE(waitUntil([&] { return date->hasFocus(); }));

        whenModal([&](QWidget* message) {
            auto* box = dynamic_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Annullo le modifiche?");
            // No is the default, so Return keeps the dialog open with the edits intact.
            EXPECT_EQ(box->defaultButton()->text(), "&No");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(date, Qt::Key_Escape);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(waitUntil([&] { return date->hasFocus(); }));

        whenModal([&](QWidget* message) {
            auto* box = dynamic_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr);
            // Answering Sì discards the edits and closes the dialog, so runDialog returns 0.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf8("&Sì")) QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::keyClick(date, Qt::Key_Escape);
    });
    EXPECT_EQ(ui.runDialog(d), 0);
}

TEST_F(DialogWindowTest, LayoutFollowsHintsAndTabFollowsTheTemplate) {
    Dialog d("PERIODO", "Periodo");
    d.add({.id = 101, .kind = ControlKind::Label, .label = "&Cliente:"});
    d.add({.id = 102, .kind = ControlKind::Edit, .value = std::string(), .length = 30});
    // row and col place 103 and 104 side by side on row 1, while 105 goes back under the first
    // column.
    d.add({.id = 103,
           .kind = ControlKind::Edit,
           .label = "Dal:",
           .value = Date(),
           .row = 1,
           .col = 0});
    d.add({.id = 104,
           .kind = ControlKind::Edit,
           .label = "Al:",
           .value = Date(),
           .row = 1,
           .col = 1});
    d.add({.id = 105,
           .kind = ControlKind::Edit,
           .label = "File:",
           .value = std::string(),
           .length = 40});
    d.add({.id = 106, .kind = ControlKind::Button, .label = "Sfoglia"});
    addConfirmCancel(d);
    whenModal([&](QWidget* shown) {
        auto rect = [&](int id) { return inDialog(shown, control<QWidget>(shown, id)); };
        auto label = control<QLabel>(shown, 101);
        EXPECT_EQ(label->buddy(), control<QWidget>(shown, 102));
        EXPECT_LT(rect(101).right(), rect(102).left());
        EXPECT_NEAR(rect(101).center().y(), rect(102).center().y(), 2);
        // Side by side by their hints; the next field back under the first column.
        EXPECT_EQ(rect(103).top(), rect(104).top());
        EXPECT_LT(rect(103).right(), rect(104).left());
        EXPECT_GT(rect(103).top(), rect(102).bottom());
        EXPECT_EQ(rect(105).left(), rect(102).left());
        EXPECT_EQ(rect(103).left(), rect(102).left());
        // "Sfoglia" beside its field; the dialog's buttons in a row at the bottom.
        EXPECT_NEAR(rect(106).center().y(), rect(105).center().y(), 2);
        EXPECT_GT(rect(106).left(), rect(105).right());
        EXPECT_EQ(rect(201).top(), rect(202).top());
        EXPECT_GT(rect(201).top(), rect(106).bottom());
        EXPECT_LT(rect(201).right(), rect(202).left());

        QStringList order;
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
        // Seven Tab presses record the seven focusable controls. The labels are skipped, and the
        // order follows the template, not the layout.
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(order, QStringList({"102", "103", "104", "105", "106", "201", "202"}));
        // This template does not ask before discarding, so Esc closes at once with 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(ui.runDialog(d), 0);
}

TEST_F(DialogWindowTest, EveryKindOfControlShowsAndReportsToTheModel) {
    Grid grid;
    grid.columns = {{.title = "NOME", .width = 120, .cell = [] { return std::string("Rossi"); }}};
    // Three rows in the source, which the grid view's model reports at the end.
    grid.source = std::make_shared<test::ListSource>(3);
    int printed = 0;
    Dialog d("TUTTI", "Tutti");
    d.add({.id = 101, .kind = ControlKind::Label, .label = "Etichetta"});
    d.add({.id = 102,
           .kind = ControlKind::Edit,
           .label = "Password:",
           .value = std::string("segreto"),
           .length = 10,
           .hidden = true});
    d.add({.id = 103,
           .kind = ControlKind::Edit,
           .label = "Importo:",
           .value = 1234.5,
           .picture = "@E 999,999.99",
           .rightAlign = true});
    d.add({.id = 104,
           .kind = ControlKind::MultiLine,
           .value = std::string("Riga uno\r\nRiga due"),
           .font = "Consolas",
           .fontHeight = 12});
    d.add({.id = 105, .kind = ControlKind::CheckBox, .label = "Incerto", .threeState = true});
    d.add({.id = 106,
           .kind = ControlKind::ComboBox,
           .label = "Pagamento:",
           .value = std::string(),
           .items = {"Rimessa diretta", "30 giorni"}});
    d.add({.id = 107,
           .kind = ControlKind::DropDown,
           .label = "Aliquota:",
           .value = std::string("10"),
           .items = {"4", "10", "22"}});
    d.add({.id = 108,
           .kind = ControlKind::Radio,
           .label = "Tipo:",
           .value = 1.0,
           .items = {"Fattura", "Nota di credito"}});
    d.add({.id = 109, .kind = ControlKind::GroupBox, .label = "Altro"});
    d.add({.id = 110, .kind = ControlKind::Image, .bitmap = "KOBA"});
    d.add({.id = 111,
           .kind = ControlKind::BitmapButton,
           .label = "Stampa",
           .bitmap = "STAMPA",
           .action = [&] { ++printed; }});
    d.add({.id = 112, .kind = ControlKind::Browse, .grid = std::make_shared<Grid>(grid)});
    d.add({.kind = ControlKind::Button, .label = "Ristampa", .action = [&] { printed += 10; }});
    d.add({.id = 202, .kind = ControlKind::Button, .label = "&Annulla"});

    whenModal([&](QWidget* shown) {
        EXPECT_EQ(control<QLabel>(shown, 101)->text(), "Etichetta");
        auto* password = control<QLineEdit>(shown, 102);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(password->text(), "segreto"); // one bullet per character, none for the blanks
        auto* amount = control<QLineEdit>(shown, 103);
        EXPECT_TRUE(amount->alignment() & Qt::AlignRight);
        EXPECT_EQ(amount->text().trimmed(), "1.234,50");
        auto* text = control<QPlainTextEdit>(shown, 104);
        EXPECT_TRUE(text->isReadOnly());
        // The CRLF in the value is shown as a single line break.
        EXPECT_EQ(text->toPlainText(), "Riga uno\nRiga due");
        // The test expects Consolas to be shown as DejaVu Sans Mono, with fontHeight 12 giving 12
        // pixels.
        EXPECT_EQ(QFontInfo(text->font()).family(), "DejaVu Sans Mono");
        EXPECT_EQ(QFontInfo(text->font()).pixelSize(), 12);

        auto* check = control<QCheckBox>(shown, 105);
        EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
        // Undetermined, unticked, ticked, undetermined again.
        const std::tuple<Qt::CheckState, char, bool> clicks[] = {
            {Qt::Unchecked, 'L', false}, {Qt::Checked, 'L', true}, {Qt::PartiallyChecked, 'U', false}};
        for (auto [state, type, ticked] : clicks) {
            QTest::mouseClick(check, Qt::LeftButton);
            EXPECT_EQ(check->checkState(), state);
            EXPECT_EQ(valueType(d.ITEM(105)->value), type);
            EXPECT_EQ(asBool(d.ITEM(105)->value), ticked);
        }

        auto* combo = control<QComboBox>(shown, 106);
        EXPECT_TRUE(combo->isEditable());
        QTest::keyClicks(combo->lineEdit(), "60 gg");
        // Text typed into the editable combo lands in edit.text of the item.
        EXPECT_EQ(d.ITEM(106)->edit.text, "60 gg");
        auto* drop = control<QComboBox>(shown, 107);
        EXPECT_FALSE(drop->isEditable());
        EXPECT_EQ(drop->currentText(), "10");
        // Down moves the drop-down from "10" to "22", and the model sees the new value straight
        // away.
        QTest::keyClick(drop, Qt::Key_Down);
        EXPECT_EQ(asText(d.ITEM(107)->value), "22");

        auto radios = control<QWidget>(shown, 108)->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        EXPECT_TRUE(radios[0]->isChecked());
        QTest::mouseClick(radios[1], Qt::LeftButton);
        // Radio values count from 1, so the second button gives 2.0.
        EXPECT_EQ(asNumber(d.ITEM(108)->value), 2.0);

        EXPECT_EQ(control<QGroupBox>(shown, 109)->title(), "Altro");
        EXPECT_FALSE(control<QLabel>(shown, 110)->pixmap().isNull());
        auto* print = control<QPushButton>(shown, 111);
        EXPECT_FALSE(print->icon().isNull());
        QTest::mouseClick(print, Qt::LeftButton);
        EXPECT_EQ(printed, 1);
        // A button added without an id is found under the name "-1"; its action adds 10.
        QTest::mouseClick(control<QPushButton>(shown, -1), Qt::LeftButton); // a button without an id
        EXPECT_EQ(printed, 11);
        EXPECT_EQ(control<GridView>(shown, 112)->model()->rowCount(), 3);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    EXPECT_EQ(ui.runDialog(d), 0);
}

TEST_F(DialogWindowTest, AnErrorInAnActionIsReportedAndTheDialogGoesOn) {
    Dialog d("ERRORE", "Errore");
    // The exception thrown by the action is caught and shown as a message. The dialog stays open,
    // as the lines below check.
    d.add({.id = 101, .kind = ControlKind::Button, .label = "Apri", .action = [] {
               throw fileError(EG_OPEN, 2, "PIPPO.DBF");
           }});
    d.add({.id = 202, .kind = ControlKind::Button, .label = "&Annulla"});
    whenModal([&](QWidget* shown) {
        whenModal([&](QWidget* message) {
            auto* box = dynamic_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Impossibile aprire il file PIPPO.DBF.");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(control<QPushButton>(shown, 101), Qt::LeftButton);
        EXPECT_TRUE(shown->isVisible());
        QTest::mouseClick(control<QPushButton>(shown, 202), Qt::LeftButton);
    });
    // Closing with button 202 makes runDialog return 2.
    EXPECT_EQ(ui.runDialog(d), 2);
}

// Enter confirms, as "&Conferma" is the default button, even where a browse
// button comes first and whichever field or button had the focus before.
TEST_F(DialogWindowTest, EnterConfirmsWhereABrowseButtonComesFirst) {
    // Runs once with Return pressed in the first field, and once after tabbing past the first
    // Sfoglia.
    for (bool visitBrowse : {false, true}) {
        SCOPED_TRACE(visitBrowse ? "after the focus passed over Sfoglia" : "straight from the field");
        int browsed = 0;
        Dialog d("COPIAFILE", "Copia file");
        d.add({.id = 101, .kind = ControlKind::Edit, .label = "Da:", .value = std::string(), .length = 20});
        d.add({.id = 102, .kind = ControlKind::Button, .label = "Sfoglia", .action = [&] { ++browsed; }});
        d.add({.id = 103, .kind = ControlKind::Edit, .label = "A:", .value = std::string(), .length = 20});
        d.add({.id = 104, .kind = ControlKind::Button, .label = "Sfoglia", .action = [&] { ++browsed; }});
        addConfirmCancel(d);
        // Even with no button marked as default, 201 still gets the default role, as the handler
        // checks.
        d.ITEM(201)->defaultButton = false; // no button marked: Conferma all the same
        whenModal([&](QWidget* shown) {
            auto* from = control<QLineEdit>(shown, 101);
            auto* to = control<QLineEdit>(shown, 103);
            ASSERT_TRUE(waitUntil([&] { return from->hasFocus(); }));
            EXPECT_TRUE(control<QPushButton>(shown, 201)->isDefault());
            EXPECT_FALSE(control<QPushButton>(shown, 102)->isDefault());
            QTest::keyClicks(from, "A.DBF");
            if (visitBrowse) {
                QTest::keyClick(from, Qt::Key_Tab);
                // The second Tab passes over Sfoglia 102 to reach 103. Return there still
                // confirms, and no Sfoglia action runs.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_TRUE(to->hasFocus());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(ui.runDialog(d), 1);
        EXPECT_EQ(browsed, 0);
    }
}

// A hidden field shows one bullet for each character typed, none for the
// blanks that fill the template's length.
TEST_F(DialogWindowTest, AHiddenFieldShowsOneBulletPerCharacterTyped) {
    Dialog d("PASSWORD", "Password");
    d.add({.id = 101, .kind = ControlKind::Edit, .label = "Password:", .value = std::string(),
           .length = 10, .hidden = true});
    addConfirmCancel(d);
    whenModal([&](QWidget* shown) {
        auto* field = control<QLineEdit>(shown, 101);
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        // An empty field shows no bullets, although its value holds 10 blanks.
        EXPECT_EQ(field->displayText(), "");
        QTest::keyClicks(field, "abc");
        EXPECT_EQ(field->displayText().size(), 3);
        EXPECT_EQ(field->cursorPosition(), 3);
        QTest::keyClick(field, Qt::Key_Backspace);
        EXPECT_EQ(field->displayText().size(), 2);
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(ui.runDialog(d), 1);
    // The stored value is padded again to length 10: "ab" followed by 8 blanks.
    EXPECT_EQ(asText(d.ITEM(101)->value), "ab        ");
}

} // namespace
} // namespace vardo
