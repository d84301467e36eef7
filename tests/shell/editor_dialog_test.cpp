// A person types a whole invoice into the real dialog "FATTURA": Alt+N in the
// invoice-file window, a customer from the list, then the fields row by row
// with Tab, and Enter to confirm.

#include "shell/fixtures.h"
#include "shell/on_screen.h"
#include "support/work_folder.h"
#include "ui/child_window.h"
#include "ui/dialog_window.h"
#include "ui/frame_window.h"
#include "ui/grid_view.h"
#include "ui/ui_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace vardo {
namespace {

// The id of the control that has the keyboard focus (its widget, or a part of
// a composite one such as an editable combo box); 0 when none has it.
int focusedId(DialogWindow& window) {
    Dialog& d = window.dialog();
    QWidget* focus = QApplication::focusWidget();
    for (size_t i = 0; i < d.controls().size(); ++i) {
        const Control& c = d.controls()[i];
        QWidget* w = window.widgetOf(static_cast<int>(i));
        if (w && c.id > 0 &&
            (w == focus || (c.kind == ControlKind::ComboBox && w->isAncestorOf(focus))))
            return c.id;
    }
    return 0;
}

TEST(InvoiceDialogOnScreen, APersonTypesAWholeInvoice) {
    test::WorkFolder folder;
    const std::string file = folder / "fatture";
    test::writeInvoiceFile(file, test::sampleInvoices());
    test::writeCustomerArchive(folder / "CLIENTI", 3);

    bool typed = false;
    test::runProgram(file, [&](FrameWindow& frame) {
        test::whenModal([&](QWidget* shown) {
            auto* window = dynamic_cast<DialogWindow*>(shown);
            ASSERT_NE(window, nullptr)
                << shown->metaObject()->className() << " " << shown->windowTitle().toStdString()
                << " " << shown->property("text").toString().toStdString();
            EXPECT_EQ(window->windowTitle(), "Nuova [Fattura n. 8]");
            EXPECT_LE(window->width(), 1024);
            EXPECT_LE(window->height(), 768);

            // The customer list has the focus; the arrow keys choose.
            test::waitUntil([&] { return focusedId(*window) != 0; }, 1000);
            ASSERT_EQ(focusedId(*window), 101)
                << (QApplication::focusWidget()
                        ? QApplication::focusWidget()->metaObject()->className()
                        : "none");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_EQ(asText(window->dialog().ITEM(101)->value), "CLIENTE 0001 S.R.L.");
            EXPECT_EQ(asText(window->dialog().ITEM(106)->value), "Bonifico bancario");

            // Tab leads through the header, then the ten lines row by row.
            const struct {
                int id;
                const char* text;
            } steps[] = {{102, ""},           {103, ""},  {104, "5"},
                         {105, "02/01/2024"}, {106, ""},  {107, ""},
                         {108, ""},           {109, "2"}, {110, "Consulenza"},
                         {111, "1500"},       {112, ""},  {113, "Spese di trasferta"},
                         {114, "35,5"},       {115, ""}};
            for (const auto& step : steps) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(focusedId(*window), step.id);
                if (*step.text) QTest::keyClicks(QApplication::focusWidget(), step.text);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            typed = true;
        });
        ChildWindow* child = test::onlyChild(frame);
        ASSERT_NE(child, nullptr);
        QTest::keyClick(child, Qt::Key_N, Qt::AltModifier);
        test::settle();
        // The new invoice is the selected row.
        EXPECT_EQ(child->grid()->currentIndex().row(), 3);
    });
    ASSERT_TRUE(typed);

    const auto records = test::readTableOnDisk(folder / "FATTURE.DBF");
    ASSERT_EQ(records.size(), 4u);
    const test::DiskRecord& r = records.back();
    EXPECT_EQ(r.at("NUMERO"), "8");
    EXPECT_EQ(r.at("CLIENTE"), "CLIENTE 0001 S.R.L.");
    EXPECT_EQ(r.at("INDIRIZZO"), "Via Roma 2");
    EXPECT_EQ(r.at("NBOLLA"), "5");
    EXPECT_EQ(r.at("DBOLLA"), "02/01/2024");
    EXPECT_EQ(r.at("PAGAMENTO"), "Bonifico bancario");
    EXPECT_EQ(r.at("QUANT01"), "2");
    EXPECT_EQ(r.at("DESCR01"), "Consulenza");
    EXPECT_EQ(r.at("IMPOR01"), "1500.0");
    EXPECT_EQ(r.at("DESCR02"), "Spese di trasferta");
    EXPECT_EQ(r.at("IMPOR02"), "35.5");
}

} // namespace
} // namespace vardo
