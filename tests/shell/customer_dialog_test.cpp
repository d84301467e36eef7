// The customer editor on real widgets: what typing into its fields shows, the
// red line under the field that fails, and a dialog that fits a small screen.

#include "customers/archive.h"
#include "customers/customer_editor.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "support/work_folder.h"
#include "ui/qt_user_interface.h"
#include "ui/ui_helpers.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vardo::test {
namespace {

// Controls are found by an object name equal to their id. A missing field records a failure and
// returns null.
QLineEdit* field(QWidget* dialog, int id) {
    auto* found = dialog->findChild<QLineEdit*>(QString::number(id));
    EXPECT_NE(found, nullptr) << "field " << id;
    return found;
}

// The keys are typed only after the field really has the focus, so they do not go to the previous
// field.
void typeInto(QLineEdit* edit, const char* keys) {
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
    QTest::keyClicks(edit, keys);
}

TEST(CustomerDialogOnScreen, FieldsTakeWhatTheirPicturesAllowAndTheFailingOneIsMarked) {
    WorkFolder folder;
    QtUserInterface ui;
    Engine::create("CLIENTI", customerSchema());
    CustomerArchive archive(CustomerArchive::Mode::Exclusive);
    whenModal([&](QWidget* shown) {
        // The editor must fit a 1024 x 768 screen.
        EXPECT_LE(shown->width(), 1024);
        EXPECT_LE(shown->height(), 768);
        QLineEdit* name = field(shown, 101);
        ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
        QTest::keyClicks(name, "ROSSI");
        QTest::keyClick(name, Qt::Key_Tab);
        EXPECT_TRUE(field(shown, 102)->hasFocus()) << "the tab order follows the template";
        // Leaving field 101 copies the name into 102 when 102 is empty.
        EXPECT_EQ(field(shown, 102)->text().trimmed(), "ROSSI");

        QLineEdit* province = field(shown, 112);
        QLineEdit* vat = field(shown, 114);
        QLineEdit* code = field(shown, 115);
        typeInto(province, "fc");
        EXPECT_EQ(province->text(), "FC");
        typeInto(vat, "0123x4567-890");
        // Only digits are taken; the "x" and the "-" are dropped.
        EXPECT_EQ(vat->text(), "01234567890");
        typeInto(code, "rss9mra85t10a562s");
        // Letters are raised to capitals, and the "9" is refused where a letter is expected.
        EXPECT_EQ(code->text(), "RSSMRA85T10A562S");

        auto* mark = shown->findChild<QWidget*>("invalidMark");
        ASSERT_NE(mark, nullptr);
        // Runs when pressing 201 refuses the VAT field and its message box opens.
        whenModal([&](QWidget* message) {
            auto* box = dynamic_cast<QMessageBox*>(message);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Campo non valido.");
            QRect under(vat->mapTo(shown, QPoint()), vat->size());
            EXPECT_TRUE(mark->isVisible());
            // The red mark is a strip 2 pixels tall, as wide as the VAT field, right under its
            // bottom edge.
            EXPECT_EQ(mark->geometry(), QRect(under.left(), under.bottom() + 1, under.width(), 2));
            QImage drawn = shown->grab().toImage();
            EXPECT_EQ(drawn.pixelColor(under.center().x(), under.bottom() + 1), QColor(255, 0, 0));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(shown->findChild<QPushButton*>("201"), Qt::LeftButton);
        EXPECT_TRUE(shown->isVisible());
        // Closing the message hides the mark, keeps the editor open and moves the focus back to
        // the VAT field.
        EXPECT_FALSE(mark->isVisible());
        ASSERT_TRUE(waitUntil([&] { return vat->hasFocus(); }));
        QTest::keyClick(vat, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(vat, Qt::Key_Delete);
        EXPECT_EQ(vat->text().trimmed(), "");
        // With the VAT field empty, the second confirmation is accepted and the editor closes.
        QTest::mouseClick(shown->findChild<QPushButton*>("201"), Qt::LeftButton);
    });
    CLIENTE(true);
    Customer saved = readCustomer(archive.table());
    EXPECT_EQ(saved.RAGSOC, "ROSSI");
    // The first description line receives the business name.
    EXPECT_EQ(saved.DESCR[0], "ROSSI");
    EXPECT_EQ(saved.PROVINCIA, "FC");
    EXPECT_EQ(saved.PIVA, "");
    EXPECT_EQ(saved.CODFISC, "RSSMRA85T10A562S");
}

} // namespace
} // namespace vardo::test
