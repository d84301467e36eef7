// The search and totals reports on real widgets: the three-state "Pagate:" box
// as a person clicks it, and reports whose columns line up on screen.

#include "shell/fixtures.h"
#include "shell/on_screen.h"
#include "support/work_folder.h"
#include "ui/child_window.h"
#include "ui/frame_window.h"
#include "ui/ui_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vardo {
namespace {

QToolButton* button(ChildWindow& child, const QString& label) {
    QToolBar* bar = test::childToolBar(child);
    for (QAction* action : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)); b && b->text() == label)
            return b;
    ADD_FAILURE() << "no button " << label.toStdString();
    return nullptr;
}

// A report in a monospaced font of that height, every character as wide as
// the others, so that its columns line up; then closed.
void expectLinedUp(QWidget* report, int fontHeight, const QString& mustShow) {
    auto* text = report->findChild<QPlainTextEdit*>("101");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    const QFontInfo info(text->font());
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), fontHeight);
    const QFontMetrics metrics(text->font());
    const QStringList lines = text->toPlainText().split('\n');
    EXPECT_GT(lines.size(), 4);
    for (const QString& line : lines)
        EXPECT_EQ(metrics.horizontalAdvance(line), metrics.horizontalAdvance(QString(line.size(), '0')))
            << line.toStdString();
    EXPECT_TRUE(text->toPlainText().contains(mustShow));
    QTest::mouseClick(report->findChild<QPushButton*>("201"), Qt::LeftButton);
}

TEST(ReportsOnScreen, PagateCyclesAndTheReportsLineUp) {
    test::WorkFolder folder;
    const std::string file = folder / "fatture";
    test::writeInvoiceFile(file, test::sampleInvoices());
    test::writeCustomerArchive(folder / "CLIENTI", 3);
    bool searched = false, totalled = false;
    test::runProgram(file, [&](FrameWindow& frame) {
        ChildWindow& child = *test::onlyChild(frame);
        test::whenModal([&](QWidget* search) {
            EXPECT_EQ(search->windowTitle(), "Ricerca");
            EXPECT_EQ(search->findChild<QComboBox*>("103")->count(), 3);
            auto* paid = search->findChild<QCheckBox*>("105");
            ASSERT_NE(paid, nullptr);
            EXPECT_EQ(paid->checkState(), Qt::PartiallyChecked);
            for (Qt::CheckState next : {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked}) {
                QTest::mouseClick(paid, Qt::LeftButton);
                EXPECT_EQ(paid->checkState(), next);
            }
            test::whenModal([&](QWidget* report) {
                searched = true;
                // The unpaid numbered invoice alone, its customer's accent in place.
                EXPECT_EQ(report->windowTitle(), "Ricerca [1]");
                expectLinedUp(report, 12, QString::fromUtf8("  7  Città Nuova"));
            });
            QTest::mouseClick(search->findChild<QPushButton*>("201"), Qt::LeftButton);
        });
        // Commands run once the click's event is over.
        QTest::mouseClick(button(child, "Ricerca"), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return searched && !QApplication::activeModalWidget(); }, 10000));

        test::whenModal([&](QWidget* report) {
            totalled = true;
            EXPECT_EQ(report->windowTitle(), "Totali");
            expectLinedUp(report, 14, "Totale fatturato");
        });
        QTest::mouseClick(button(child, "Totali"), Qt::LeftButton);
        EXPECT_TRUE(test::waitUntil([&] { return totalled && !QApplication::activeModalWidget(); }, 10000));
    });
}

} // namespace
} // namespace vardo
