/*
 * Tests the print preview window over a three-page recorded job: its toolbar and page counter,
 * paging by keys, wheel and scroll bar, zooming, hiding the other windows while it runs, a
 * landscape page, and the variant with no print button. The Preview fixture records the pages,
 * closes the job's wait box and only then shows an 800x600 window. The key and wheel helpers send
 * events straight to the PreviewPage and its viewport. The virtual noPrint lets a subclass build
 * the same job with printing turned off.
 */
#include "print/page_grid.h"
#include "print/printer.h"
#include "render/picture_pages.h"
#include "support/work_folder.h"
#include "ui/print_preview.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vardo {
namespace {

// A job of three recorded pages, previewed.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // noPrint is called from SetUp, not from the constructor, so the virtual call reaches an
        // override such as the one in PreviewWithoutPrinting.
        job = std::make_unique<TPrinter>("Prova", noPrint());
        PageGrid grid(*job);
        for (int page = 1; page <= 3; ++page) {
            grid.startPage();
            grid.PRINTTXT({"Pagina " + std::to_string(page)});
            grid.endPage();
        }
        // The progress box the job opened is closed before the preview is shown.
        ui.closeWaitBox();
        window = std::make_unique<PreviewWindow>(*job, "VARDO!");
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    virtual bool noPrint() const { return false; }
    PreviewPage& view() { return window->view(); }
    void key(Qt::Key k) { QTest::keyClick(&view(), k); }
    // Each notch is an angle delta of 120. A positive value turns the wheel away from the user,
    // which pages up; a negative value pages down. sendEvent delivers the event synchronously to
    // the viewport.
    void wheel(int notches) {
        QWheelEvent event(QPointF(100, 100), view().mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view().viewport(), &event);
    }

    // ui is built before the job and the window, and the window is destroyed before the job it
    // shows.
    test::WorkFolder folder;
    QtUserInterface ui;
    std::unique_ptr<TPrinter> job;
    std::unique_ptr<PreviewWindow> window;
};

TEST_F(Preview, ToolbarTitleAndCounter) {
    EXPECT_EQ(window->windowTitle(), "VARDO! - Prova");
    EXPECT_FALSE(window->windowIcon().isNull());
    std::vector<std::pair<QString, QString>> buttons;
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        if (b->objectName().startsWith("qt_")) continue; // the toolbar's own
        buttons.emplace_back(b->objectName(), b->toolTip());
        // Every button, not only the first, must be 33 by 33 pixels and have an icon.
        EXPECT_EQ(b->size(), QSize(33, 33));
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {"TOP", "Prima pagina"},           {"PREVIOUS", "Pagina precedente"},
        {"NEXT", "Pagina successiva"},     {"BOTTOM", "Ultima pagina"},
        {"ZOOM", "Zoom"},                  {"PRINT", "Stampa documento"},
        {"SAVEPDF", "Salva come PDF"},     {"SENDMAIL", "Invia PDF per email"},
        {"EXIT", "Esci dall'anteprima di stampa"}};
    // The comparison depends on order, so the buttons must be found in the order in which the
    // window creates them.
    EXPECT_EQ(buttons, expected);
    QString order;
    for (QAction* action : window->findChild<QToolBar*>()->actions())
        order += action->isSeparator() ? QString("| ") : window->findChild<QToolBar*>()->widgetForAction(action)->objectName() + " ";
    EXPECT_EQ(order.trimmed(), "TOP PREVIOUS NEXT BOTTOM | ZOOM | PRINT | SAVEPDF SENDMAIL | EXIT");
    // The counter on the toolbar, beyond its buttons; the message bar below.
    auto* counter = window->findChild<QToolBar*>()->findChild<QLabel*>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->pos(), QPoint(340, 10));
    EXPECT_EQ(counter->font().pixelSize(), 12);
    // The EXIT button ends at or before x 340, so the counter at 340 does not overlap it.
    EXPECT_LE(window->findChild<QToolButton*>("EXIT")->geometry().right(), 340);
    EXPECT_EQ(window->findChild<QStatusBar*>()->currentMessage(), "Anteprima di stampa");
    // The counter counts from 1, while view().page() counts from 0: the third page reads "3 di 3"
    // here and gives page() 2 below.
    EXPECT_EQ(window->counterText(), "Pagina: 1 di 3");
    QTest::mouseClick(window->findChild<QToolButton*>("BOTTOM"), Qt::LeftButton);
    EXPECT_EQ(window->counterText(), "Pagina: 3 di 3");
    QTest::mouseClick(window->findChild<QToolButton*>("PREVIOUS"), Qt::LeftButton);
    EXPECT_EQ(window->counterText(), "Pagina: 2 di 3");
    QTest::mouseClick(window->findChild<QToolButton*>("EXIT"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Preview, AWhitePageOnDarkGrey) {
    const QImage shown = view().viewport()->grab().toImage();
    // The pixel at (2, 2) lies outside the page, on the grey background of the view.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(86, 86, 86));
    // The middle of the page, between the lines of its text.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white));
}

TEST_F(Preview, KeysWheelAndScrollBarPageThroughUnzoomed) {
    struct Step {
        std::function<void()> act;
        int page;
    };
    // Each action is paired with the 0-based page expected after it. PageDown on the last page and
    // Up on the first stay where they are. wheel(-5) stops at the last page. Unzoomed, the scroll
    // bar value is the page index.
    const std::vector<Step> steps = {
        {[&] { key(Qt::Key_PageDown); }, 1}, {[&] { key(Qt::Key_End); }, 2},
        {[&] { key(Qt::Key_PageDown); }, 2}, {[&] { key(Qt::Key_Down); }, 2},
        {[&] { key(Qt::Key_Up); }, 1},       {[&] { key(Qt::Key_Home); }, 0},
        {[&] { key(Qt::Key_PageUp); }, 0},   {[&] { key(Qt::Key_Up); }, 0},
        {[&] { wheel(-1); }, 1},             {[&] { wheel(-5); }, 2},
        {[&] { wheel(1); }, 1},              {[&] { view().verticalScrollBar()->setValue(0); }, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        EXPECT_EQ(view().page(), steps[i].page) << "step " << i;
    }
    // Three pages give the scroll bar the range 0 to 2.
    EXPECT_EQ(view().verticalScrollBar()->maximum(), 2);
    EXPECT_EQ(view().verticalScrollBar()->pageStep(), 10);
}

TEST_F(Preview, ZoomByClickAndButtonScrollsOverThePage) {
    key(Qt::Key_PageDown);
    // A click on an unzoomed page zooms in, after PageDown has moved to the second page.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().viewport()->rect().center());
    ASSERT_TRUE(view().zoomed());
    const QPointF start = view().scrolledTo();
    key(Qt::Key_Down);
    // Scrolled in whole screen pixels: within one of them, in page pixels.
    const double screenPixel = view().scrolledTo().y() / view().verticalScrollBar()->value();
    // One Down press scrolls about 100 page pixels.
    EXPECT_NEAR(view().scrolledTo().y() - start.y(), 100, screenPixel);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // One Right and two Lefts come to one step of 100 to the left, stopped at 0 when the start was
    // nearer to the left edge than that.
    EXPECT_NEAR(view().scrolledTo().x(), std::max(0.0, start.x() - 100), screenPixel);
    key(Qt::Key_Home);
    EXPECT_EQ(view().verticalScrollBar()->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(view().verticalScrollBar()->value(), view().verticalScrollBar()->maximum());
    wheel(1);
    // One notch up from the bottom moves the view off its maximum.
    EXPECT_LT(view().verticalScrollBar()->value(), view().verticalScrollBar()->maximum());
    // Zoomed, the keys scroll and stay on the page.
    key(Qt::Key_Up);
    // While zoomed, Up only scrolls, so the view stays on the second page (index 1).
    EXPECT_EQ(view().page(), 1);
    key(Qt::Key_PageDown);
    // While zoomed, PageDown still moves to the next page, here the third and last.
    EXPECT_EQ(view().page(), 2);
    QTest::mouseClick(window->findChild<QToolButton*>("ZOOM"), Qt::LeftButton);
    EXPECT_FALSE(view().zoomed());
    // Leaving zoom keeps the page reached while zoomed.
    EXPECT_EQ(window->counterText(), "Pagina: 3 di 3");
}

TEST_F(Preview, TheOtherWindowsHideWhileItShows) {
    QWidget frame, editor, closed;
    frame.show();
    editor.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    bool othersHidden = false, previewShown = false;
    // A zero timer fires inside the event loop of run(), once the preview is up. It records what
    // is visible at that moment, then presses EXIT so that run() returns.
    QTimer::singleShot(0, [&] {
        othersHidden = !frame.isVisible() && !editor.isVisible() && !closed.isVisible();
        previewShown = window->isVisible() && window->isMaximized();
        QTest::mouseClick(window->findChild<QToolButton*>("EXIT"), Qt::LeftButton);
    });
    window->run(); // returns when the preview closes
    EXPECT_TRUE(othersHidden);
    EXPECT_TRUE(previewShown);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(editor.isVisible());
    // closed was never shown, so run() must not show it when it brings the other windows back.
    EXPECT_FALSE(closed.isVisible());
    // Once the preview closes, the window that was active before it becomes active again.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
}

TEST_F(Preview, ZoomingInBringsTheClickedPointToTheMiddle) {
    QWidget* page = view().viewport();
    const QScrollBar* down = view().verticalScrollBar();
    struct Click {
        double at;     // height on the view, as a share of it
        double scroll; // where the zoomed view scrolls to, as a share of its range
    };
    // Near the top or bottom edge, the view stops at that edge of the page.
    for (const Click& c : {Click{0.03, 0}, Click{0.5, 0.5}, Click{0.97, 1}}) {
        SCOPED_TRACE(c.at);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, qRound(page->height() * c.at)));
        ASSERT_TRUE(view().zoomed());
        // The fraction of the scroll range reached, compared within 0.03. A click near the top or
        // bottom edge stops at 0 or 1.
        EXPECT_NEAR(double(down->value()) / down->maximum(), c.scroll, 0.03);
        // A click on the zoomed page zooms out again, ready for the next case.
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        ASSERT_FALSE(view().zoomed());
    }
}

TEST_F(Preview, ZoomedAPageWiderThanHighShowsPartOfItsWidth) {
    // Upright, the zoomed page is as wide as the view and scrolls downwards.
    QTest::mouseClick(window->findChild<QToolButton*>("ZOOM"), Qt::LeftButton);
    // On an upright page the zoomed view has no room to scroll sideways.
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view().verticalScrollBar()->maximum(), 0);

    PaperLayout lying = a4Paper();
    // Swapping every width with its height turns A4 into a landscape page.
    std::swap(lying.printable.width, lying.printable.height);
    std::swap(lying.printable.widthMm, lying.printable.heightMm);
    std::swap(lying.paperWidthMm, lying.paperHeightMm);
    TPrinter wide("Orizzontale");
    wide.setPages(std::make_unique<PicturePages>(lying));
    wide.startPage();
    wide.endPage();
    ui.closeWaitBox();
    PreviewWindow preview(wide, "VARDO!");
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QTest::mouseClick(preview.findChild<QToolButton*>("ZOOM"), Qt::LeftButton);
    const QScrollBar* across = preview.view().horizontalScrollBar();
    // pageStep over the whole range (maximum plus pageStep) is the share of the page's width on
    // screen. For a landscape A4 page this is about 210/297, or 0.707, within 0.03 of 1/1.4.
    const double shown = double(across->pageStep()) / (across->maximum() + across->pageStep());
    EXPECT_NEAR(shown, 1 / 1.4, 0.03);
}

class PreviewWithoutPrinting : public Preview {
    // Makes the fixture build its job with printing turned off.
    bool noPrint() const override { return true; }
};

TEST_F(PreviewWithoutPrinting, HasNoPrintButton) {
    EXPECT_EQ(window->findChild<QToolButton*>("PRINT"), nullptr);
    EXPECT_NE(window->findChild<QToolButton*>("SAVEPDF"), nullptr);
}

} // namespace
} // namespace vardo
