// A desktop without any printer, common on Linux: jobs are laid out on A4 so
// that the preview, the PDF and the mail work, and printing says why it cannot.

#include "print/page_grid.h"
#include "print/print_commands.h"
#include "print/printer.h"
#include "render/picture_pages.h"
#include "support/work_folder.h"
#include "ui/print_preview.h"
#include "ui/printers.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vardo {
namespace {

using test::whenModal;

// The text of the next message box, which the person then closes.
void answerMessage(QString& text) {
    whenModal([&text](QWidget* shown) {
        auto* box = dynamic_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
}

TEST(NoPrinter, JobsAreLaidOutOnA4AndPrintingSaysThereIsNoPrinter) {
    // No print server, whatever the cups tests have started meanwhile.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    ASSERT_TRUE(installedPrinters().empty());
    test::WorkFolder folder;
    QtUserInterface ui;
    TPrinter job("Prova");
    ASSERT_NE(job.pages(), nullptr);
    const PaperLayout& paper = dynamic_cast<const PicturePages&>(*job.pages()).paper();
    EXPECT_EQ(QSizeF(paper.paperWidthMm, paper.paperHeightMm), QSizeF(210, 297));
    PageGrid grid(job);
    grid.startPage();
    grid.PRINTTXT({"Pagina 1"});
    grid.endPage();
    EXPECT_EQ(job.pageCount(), 1);
    ui.closeWaitBox();

    PreviewWindow preview(job, "VARDO!");
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QString said;
    answerMessage(said);
    QTest::mouseClick(preview.findChild<QToolButton*>("PRINT"), Qt::LeftButton);
    EXPECT_EQ(said, "Nessuna stampante installata nel sistema.");

    said.clear();
    answerMessage(said);
    EXPECT_FALSE(PSETUP());
    EXPECT_EQ(said, "Nessuna stampante installata nel sistema.");

    // A job for a named printer finds none and draws nothing.
    said.clear();
    answerMessage(said);
    TPrinter named("Prova", false, "Ufficio");
    EXPECT_EQ(said, "Impossibile trovare la stampante Ufficio.");
    EXPECT_EQ(named.pages(), nullptr);
}

} // namespace
} // namespace vardo
