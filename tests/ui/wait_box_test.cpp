/*
 * Tests the wait box that QtUserInterface opens, and the print progress box that a print job
 * shows. Each test starts with an active owner window, because opening a box disables the active
 * window and closing it must enable that window again. The boxes ignore Escape and close requests;
 * closeWaitBox, or destroying the job, is what takes them down and restores the cursor.
 */
#include "print/printer.h"
#include "ui/qt_user_interface.h"
#include "ui/wait_box.h"
#include "ui_helpers.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vardo {
namespace {

using test::visibleWindow;
using test::waitUntil;

class WaitBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The owner must be the active window before a box opens, since the box disables whichever
        // window is active.
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    }

    QtUserInterface ui;
    QWidget owner;
};

// Measures each line between the '\n' separators in the box's own font and returns the largest
// width.
int longestLine(const QWidget& box, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, box.fontMetrics().horizontalAdvance(line));
    return widest;
}

TEST_F(WaitBoxTest, IsNotModalRefusesEscAndDisablesTheActiveWindow) {
    ui.openWaitBox("Attendere prego...\nControllo l'archivio dei clienti", "Attendere");
    auto* box = visibleWindow<WaitBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Attendere");
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The box is not modal, yet the window that was active behind it is disabled.
    EXPECT_FALSE(owner.isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // The text sits 65 pixels from the left and 25 from the top; the box is as
    // wide as its longest line plus 110 and (lines + 5) lines high.
    QLabel* label = nullptr;
    QString text = box->text();
    // The label is found by its text, because the box holds other labels as well.
    for (QLabel* l : box->findChildren<QLabel*>())
        if (l->text() == text) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), QPoint(65, 25));
    EXPECT_EQ(box->width(), longestLine(*box, text) + 110);
    // Two lines of text plus 5 give a height of 7 font lines.
    EXPECT_EQ(box->height(), 7 * box->fontMetrics().height());

    // Neither Escape nor a close request may hide the box; processEvents lets any delayed close
    // take effect before visibility is checked.
    QTest::keyClick(box, Qt::Key_Escape);
    box->close(); // what Alt+F4 asks
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->isVisible());

    QString longer = "Sto copiando il file molto lungo di fatture del 2024";
    ui.setWaitText(longer.toStdString());
    EXPECT_EQ(box->text(), longer);
    EXPECT_EQ(box->width(), longestLine(*box, longer) + 108);

    // The QPointer turns null once the box is deleted. The deletion may come after closeWaitBox
    // returns, so waitUntil polls for it.
    QPointer<WaitBox> closing(box);
    ui.closeWaitBox();
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return closing.isNull(); }));
}

TEST_F(WaitBoxTest, PrintProgressCountsPagesWithoutCancelButton) {
    ui.openPrintProgress();
    auto* box = visibleWindow<WaitBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Attendere");
    EXPECT_FALSE(owner.isEnabled());
    QStringList labels;
    for (QLabel* l : box->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Sto stampando la pagina n.:"));
    // The button named "101" carries the printer icon. The loop below checks that this box has no
    // "&Annulla" button.
    auto* printer = box->findChild<QPushButton*>("101");
    ASSERT_NE(printer, nullptr);
    EXPECT_FALSE(printer->icon().isNull());
    for (QPushButton* b : box->findChildren<QPushButton*>()) EXPECT_NE(b->text(), "&Annulla");

    // The label named "102" shows the number of the page being printed, updated by each
    // setPrintPage call.
    auto* page = box->findChild<QLabel*>("102");
    ASSERT_NE(page, nullptr);
    ui.setPrintPage(1);
    EXPECT_EQ(page->text(), "1");
    ui.setPrintPage(12);
    EXPECT_EQ(page->text(), "12");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    ui.closeWaitBox();
    EXPECT_TRUE(owner.isEnabled());
}

// A print job's progress: titled with the job, counting its pages; "&Annulla"
// stops the recording, after which pages draw nothing.
TEST_F(WaitBoxTest, AJobsProgressCountsItsPagesAndAnnullaStopsIt) {
    // Creating the job alone opens its progress box, titled with the job's name.
    auto recording = std::make_unique<TPrinter>("Stampa fatture");
    TPrinter& job = *recording;
    auto* box = visibleWindow<WaitBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Stampa fatture");
    EXPECT_FALSE(owner.isEnabled());
    job.startPage();
    job.endPage();
    job.startPage();
    // The second startPage sets the counter to 2.
    EXPECT_EQ(box->findChild<QLabel*>("102")->text(), "2");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    // Button "201" is the cancel button; clicking it sets lCancel on the job.
    QTest::mouseClick(box->findChild<QPushButton*>("201"), Qt::LeftButton);
    EXPECT_TRUE(job.lCancel);
    job.endPage();
    job.startPage();
    job.endPage();
    // The pages drawn after the cancel are not counted, so the count stays at the two pages
    // started before it.
    EXPECT_EQ(job.pageCount(), 2);
    // Destroying the job closes its progress box and enables the owner again.
    recording.reset();
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace
} // namespace vardo
