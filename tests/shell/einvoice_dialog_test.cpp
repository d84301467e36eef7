// The electronic-invoice parameters on real widgets: the mail fields framed
// by their group, a firm's tax code typed in digits, a dialog that fits a
// small screen, and what confirming writes.

#include "common/settings.h"
#include "params/paramfe.h"
#include "support/work_folder.h"
#include "ui/qt_user_interface.h"
#include "ui/ui_helpers.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vardo::test {
namespace {

TEST(EinvoiceParametersOnScreen, MailFieldsInTheirGroupAndAFirmsTaxCode) {
    WorkFolder folder;
    QtUserInterface ui;
    whenModal([&](QWidget* shown) {
        EXPECT_LE(shown->width(), 1024);
        EXPECT_LE(shown->height(), 768);
        QGroupBox* group = shown->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), "PEC");
        for (int id = 111; id <= 115; ++id)
            EXPECT_NE(group->findChild<QLineEdit*>(QString::number(id)), nullptr) << id;
        EXPECT_EQ(group->findChild<QLineEdit*>("110"), nullptr);
        auto* code = shown->findChild<QLineEdit*>("109");
        ASSERT_NE(code, nullptr);
        code->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return code->hasFocus(); }));
        QTest::keyClicks(code, "01234567897");
        EXPECT_EQ(code->text().trimmed(), "01234567897");
        QTest::mouseClick(shown->findChild<QPushButton*>("201"), Qt::LeftButton);
    });
    PARAMFE();
    EXPECT_EQ(GETPVPROFSTRING("Fattura elettronica", "CodiceFiscale", "", "VARDO!.INI"), "01234567897");
}

} // namespace
} // namespace vardo::test
