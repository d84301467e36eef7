/*
 * Tests the main frame and its child windows as QtUserInterface builds them from Window
 * descriptions: menus, toolbar, message bar, grid, closing rules and window arrangement. runFrame
 * shows a frame and returns once it closes, and each test does its checks from the frame's
 * onFirstShow hook, mostly through insideFrame. Children are opened with openChild and appear as
 * subwindows of the frame's MDI area. Each Window's view pointer is non-null while it is shown and
 * null after it closes, which the tests use to tell whether a close went through. Callbacks in the
 * descriptions record what the interface asked for, so the tests can check counts and order.
 */
#include "common/ui.h"
#include "common/window.h"
#include "ui/frame_window.h"
#include "ui/grid_view.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace vardo {
namespace {

using test::ListSource;
using test::waitUntil;

// Runs `body` inside the frame once it is shown, then closes the frame.
void insideFrame(UserInterface& ui, Window& frame, std::function<void(FrameWindow&)> body) {
    // The hook captures frame and body by reference, which is fine because runFrame does not
    // return until the frame has closed.
    frame.onFirstShow = [&] {
        auto* shown = test::visibleWindow<FrameWindow>();
        if (!shown) {
            ADD_FAILURE() << "no frame shown";
        } else {
            body(*shown);
        }
        // Closing the frame's view ends the run so runFrame returns; the guard skips this when the
        // view is already gone.
        if (frame.view) frame.view->close();
    };
    ui.runFrame(frame);
}

QStringList menuTitles(QMainWindow& frame) {
    QStringList titles;
    // Titles come back in bar order, so comparisons also check the order of the menus.
    for (QAction* a : frame.menuBar()->actions()) titles << a->text();
    return titles;
}

QMenu* menuNamed(QMainWindow& frame, const QString& title) {
    // Returns the first top-level menu with that exact title, or nullptr when none matches.
    for (QAction* a : frame.menuBar()->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Both actions that increment opened capture the caller's counter by reference, so the counter
// must outlive the returned Window.
Window sampleFrame(int& opened) {
    Window w{.caption = "VARDO! - Fatturazione", .icon = "ICONA"};
    // The empty item becomes a separator, and the disabled Copia item sits at index 3 of the File
    // menu.
    w.menus = {
        {"File",
         {{.text = "Nuovo file...", .prompt = "Crea un nuovo file di fatture"},
          {.text = "Apri file...",
           .prompt = "Apre un file di fatture esistente",
           .action = [&] { ++opened; }},
          {},
          {.text = "Copia file...", .prompt = "Copia un file di fatture", .enabled = false}}},
        {"?", {{.text = "Informazioni", .prompt = "Visualizza informazioni sul programma"}}},
    };
    // newGroup puts a separator before the Clienti button.
    w.toolbar = {
        {.bitmap = "NUOVO", .label = "Nuovo", .tooltip = "Nuovo file"},
        {.bitmap = "APRI", .label = "Apri", .tooltip = "Apri file", .action = [&] { ++opened; }},
        {.bitmap = "CLIENTI", .label = "Clienti", .tooltip = "Gestione clienti", .newGroup = true},
    };
    return w;
}

TEST(Frame, ShowsItsMenusToolbarAndMessageBar) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    insideFrame(ui, frame, [&](FrameWindow& shown) {
        EXPECT_EQ(shown.windowTitle(), "VARDO! - Fatturazione");
        EXPECT_TRUE(shown.isMaximized());
        EXPECT_FALSE(shown.windowIcon().isNull());
        EXPECT_EQ(menuTitles(shown), QStringList({"File", "?"}));
        QMenu* file = menuNamed(shown, "File");
        ASSERT_NE(file, nullptr);
        QStringList items;
        for (QAction* a : file->actions()) items << (a->isSeparator() ? "-" : a->text());
        EXPECT_EQ(items, QStringList({"Nuovo file...", "Apri file...", "-", "Copia file..."}));
        // Index 3 is Copia file, described with enabled = false.
        EXPECT_FALSE(file->actions()[3]->isEnabled());

        // The prompt of the highlighted item is in the message bar.
        file->actions()[1]->hover();
        EXPECT_EQ(shown.statusBar()->currentMessage(), "Apre un file di fatture esistente");

        // Commands run once the event that chose them is over.
        file->actions()[1]->trigger();
        // The action has not run yet; waitUntil lets the queued call run.
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(waitUntil([&] { return opened == 1; }));

        auto* bar = shown.findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        QStringList buttons;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) {
                buttons << "-";
            } else if (auto* b = dynamic_cast<QToolButton*>(bar->widgetForAction(a))) {
                buttons << b->text() + "|" + b->toolTip();
                // Every toolbar button has a fixed 60 by 60 size with its label under the icon.
                EXPECT_EQ(b->size(), QSize(60, 60));
                EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                EXPECT_FALSE(b->icon().isNull());
            }
        }
        EXPECT_EQ(buttons, QStringList({"Nuovo|Nuovo file", "Apri|Apri file", "-",
                                        "Clienti|Gestione clienti"}));
        // Index 1 is the Apri button, whose action raises opened from 1 to 2.
        QTest::mouseClick(dynamic_cast<QToolButton*>(bar->widgetForAction(bar->actions()[1])),
                          Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return opened == 2; }));

        auto text = [&](const char* name) {
            auto* label = shown.statusBar()->findChild<QLabel*>(name);
            return label ? label->text() : QString();
        };
        // The clock label shows hh:mm:ss, for example 09:05:30.
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(text("clock")).hasMatch());
        EXPECT_EQ(text("date"), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(text("caps"), "MAIUSC");
        EXPECT_EQ(text("num"), "NUM");
        EXPECT_EQ(text("insert"), "INS");

        // The bar's banded gradient: each half starts with its first colour.
        QImage drawn = shown.statusBar()->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(4, 0), QColor(254, 254, 255));
        // The row (height + 1) / 2 is the start of the second half; for a 21-pixel bar that is row
        // 11.
        EXPECT_EQ(drawn.pixelColor(4, (drawn.height() + 1) / 2), QColor(212, 219, 237));
    });
    // After runFrame returns, the frame's view has been cleared.
    EXPECT_EQ(frame.view, nullptr);
}

// An invoice list of 10,000 rows that counts the cells it is asked for.
struct InvoiceList {
    // The source's current member is the row the cell functions read, so the grid must set it
    // before each cell is computed.
    std::shared_ptr<ListSource> source = std::make_shared<ListSource>(10000);
    // Every row whose number cell was computed, used to prove that rows off screen are never
    // computed.
    std::set<int> computedRows;
    std::vector<std::pair<int, int>> clicks, doubleClicks;
    std::vector<int> enters;
    // Counters for Nuova fattura runs, canClose calls and onFocus calls.
    int added = 0, closeChecks = 0, focused = 0;

    // The lambdas capture this, so the InvoiceList must stay at one address for as long as the
    // returned Window is open.
    Window window() {
        Window w{.caption = "/dati/FATTURE2024", .icon = "ICONA", .width = 1011, .height = 800};
        w.menus = {{"Modifica",
                    {{.text = "Nuova fattura...",
                      .hint = "ALT-N",
                      .prompt = "Aggiunge una nuova fattura",
                      .action = [this] { ++added; },
                      .accelerator = 'N'},
                     {.text = "Modifica fattura...", .hint = "Invio"}}}};
        w.toolbar = {{.bitmap = "AGGIUNGI", .label = "Nuova", .tooltip = "Nuova fattura (ALT-N)"}};
        Grid grid;
        // Records the row being computed and shows it counted from 1: current 4 gives "5".
        auto number = [this] {
            computedRows.insert(source->current);
            return std::to_string(source->current + 1);
        };
        // Odd rows give "SELECT" and even rows "NOSELECT", drawn as a bitmap because the column
        // sets bitmap.
        auto paid = [this] { return std::string(source->current % 2 ? "SELECT" : "NOSELECT"); };
        grid.columns = {
            {.title = "N.", .width = 32, .align = Align::Right, .cell = number},
            {.title = "CLIENTE", .width = 198, .cell = [] { return std::string("Rossi"); }},
            {.title = "S", .width = 16, .align = Align::Center, .cell = paid, .bitmap = true},
            {.title = "", .width = 0}};
        grid.source = source;
        grid.onClick = [this](int row, int column) { clicks.emplace_back(row, column); };
        grid.onDoubleClick = [this](int row, int column) {
            doubleClicks.emplace_back(row, column);
        };
        grid.onEnter = [this](int row) { enters.push_back(row); };
        w.grid = std::move(grid);
        w.onFocus = [this] { ++focused; };
        // Every close request is counted, and it is refused while Escape is held down.
        w.canClose = [this] {
            ++closeChecks;
            return !ui().escapeHeld();
        };
        return w;
    }
};

QPoint cellCentre(GridView& grid, int row, int column) {
    // The centre of the cell in viewport coordinates, where the mouse events are sent.
    return grid.visualRect(grid.model()->index(row, column)).center();
}

TEST(ChildWindow, GridComputesOnlyVisibleRowsAndReportsClicks) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    InvoiceList list;
    Window child = list.window();
    insideFrame(ui, frame, [&](FrameWindow& shown) {
        ui.openChild(child);
        ASSERT_NE(child.view, nullptr);
        QMdiSubWindow* sub = shown.area()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->windowTitle(), "/dati/FATTURE2024");
        // The subwindow takes the width and height given in the Window.
        EXPECT_EQ(sub->size(), QSize(1011, 800));
        // Its own menus replace the frame's while it is active.
        EXPECT_EQ(menuTitles(shown), QStringList({"Modifica"}));
        // A menu item's text is its text, a tab, then its hint.
        EXPECT_EQ(menuNamed(shown, "Modifica")->actions()[0]->text(), "Nuova fattura...\tALT-N");
        EXPECT_EQ(menuNamed(shown, "Modifica")->actions()[1]->text(), "Modifica fattura...\tInvio");
        EXPECT_GE(list.focused, 1);
        // A menu whose items changed is drawn again on the next refresh.
        child.menus[0].items.push_back({.text = "Elimina fattura...", .hint = "ALT-E"});
        // The version is bumped along with the item change, before refresh rebuilds the menu.
        ++child.menus[0].version;
        child.view->refresh();
        ASSERT_EQ(menuNamed(shown, "Modifica")->actions().size(), 3);
        EXPECT_EQ(menuNamed(shown, "Modifica")->actions()[2]->text(), "Elimina fattura...\tALT-E");

        auto* grid = sub->findChild<GridView*>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->model()->rowCount(), 10000);
        EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 198);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "N.");
        // Column 60 of the header's top row is checked against the same colour as the top of the
        // message bar.
        EXPECT_EQ(grid->horizontalHeader()->grab().toImage().pixelColor(60, 0),
                  QColor(254, 254, 255));
        EXPECT_EQ(grid->model()->index(4, 1).data().toString(), "Rossi");
        EXPECT_EQ(grid->model()->index(4, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                  Qt::AlignRight);
        // Grabbing forces a paint, so the visible cells get computed.
        sub->grab();
        // Allows two rows beyond the full rows that fit; a 700-pixel viewport with 30-pixel rows
        // gives 23 + 2 = 25.
        const int visible =
            grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 2;
        EXPECT_FALSE(list.computedRows.empty());
        EXPECT_LE(static_cast<int>(list.computedRows.size()), visible);
        EXPECT_LT(*list.computedRows.rbegin(), visible);
        // Painting moves current to each painted row and must put it back to 0 afterwards.
        EXPECT_EQ(list.source->current, 0) << "painting moved the program's row";

        // A click on row 3, column 2 reports that cell, moves the program's row, and moves the
        // view's current row as well.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 3, 2));
        EXPECT_EQ(list.clicks, (std::vector<std::pair<int, int>>{{3, 2}}));
        EXPECT_EQ(list.source->current, 3);
        EXPECT_EQ(grid->currentIndex().row(), 3);

        // A double click: its first click, then the double click, reported once.
        list.clicks.clear();
        QPoint at = cellCentre(*grid, 5, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(list.clicks, (std::vector<std::pair<int, int>>{{5, 1}}));
        EXPECT_EQ(list.doubleClicks, (std::vector<std::pair<int, int>>{{5, 1}}));

        grid->setFocus();
        // From row 5, left by the double click, Down moves to row 6.
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(list.source->current, 6);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(list.enters, std::vector<int>{6});
        // End goes to the last of the 10,000 rows, index 9999.
        QTest::keyClick(grid, Qt::Key_End);
        EXPECT_EQ(list.source->current, 9999);
        // The paint after End computes the rows at the bottom, including 9999.
        sub->grab();
        EXPECT_TRUE(list.computedRows.count(9999));

        // Alt+N is the window's accelerator, typed in its grid.
        QTest::keyClick(grid, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(waitUntil([&] { return list.added == 1; }));

        // Esc never closes the window; while it is held, closing is refused.
        QTest::keyClick(grid, Qt::Key_Escape);
        // Lets any queued close run before checking that the window is still open and was never
        // asked.
        QCoreApplication::processEvents();
        EXPECT_NE(child.view, nullptr);
        EXPECT_EQ(list.closeChecks, 0);
        QTest::keyPress(grid, Qt::Key_Escape);
        EXPECT_TRUE(ui.escapeHeld());
        // The close asks canClose once, gets a refusal because Escape is held, and the window
        // stays open.
        sub->close();
        EXPECT_EQ(list.closeChecks, 1);
        EXPECT_NE(child.view, nullptr);
        QTest::keyRelease(grid, Qt::Key_Escape);
        EXPECT_FALSE(ui.escapeHeld());

        shown.showNormal();
        // A fixed frame size makes the saved picture the same on every run.
        shown.resize(1280, 1000);
        sub->move(0, 0);
        // Saves a picture of the frame to the build folder.
        EXPECT_TRUE(shown.grab().save(VARDO_BINARY_DIR "/ui-frame-with-child.png"));
    });
    // The second check comes when insideFrame closes the frame; Escape is up by then, so the child
    // agrees and closes.
    EXPECT_EQ(list.closeChecks, 2);
    EXPECT_EQ(child.view, nullptr);
}

TEST(ChildWindow, ClosingTheFrameStopsAtTheFirstChildThatRefuses) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    std::vector<std::string> asked;
    bool secondAgrees = false;
    Window first{.caption = "PRIMO"}, second{.caption = "SECONDO"};
    first.canClose = [&] {
        asked.push_back("PRIMO");
        return true;
    };
    second.canClose = [&] {
        asked.push_back("SECONDO");
        return secondAgrees;
    };
    // Uses onFirstShow directly rather than insideFrame, so the test controls each close of the
    // frame itself.
    frame.onFirstShow = [&] {
        ui.openChild(first);
        ui.openChild(second);
        auto* shown = test::visibleWindow<FrameWindow>();
        ASSERT_NE(shown, nullptr);
        // Children are asked in reverse order of opening; SECONDO refuses, so PRIMO is never asked
        // and the frame stays open.
        shown->close();
        EXPECT_EQ(asked, std::vector<std::string>{"SECONDO"});
        EXPECT_TRUE(shown->isVisible());
        EXPECT_NE(first.view, nullptr);
        EXPECT_NE(second.view, nullptr);
        secondAgrees = true;
        shown->close();
    };
    ui.runFrame(frame);
    // The second close asks SECONDO again, and then PRIMO once SECONDO agrees.
    EXPECT_EQ(asked, (std::vector<std::string>{"SECONDO", "SECONDO", "PRIMO"}));
    EXPECT_EQ(first.view, nullptr);
    EXPECT_EQ(second.view, nullptr);
}

TEST(ChildWindow, ArrangeTilesSideBySideOrOneAboveTheOther) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    Window first{.caption = "PRIMO"}, second{.caption = "SECONDO"};
    insideFrame(ui, frame, [&](FrameWindow& shown) {
        ui.openChild(first);
        ui.openChild(second);
        auto subs = shown.area()->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(subs.size(), 2);
        ui.arrangeChildren(Arrange::TileVertical);
        // Tiling vertically puts the windows side by side: same top, with the second starting just
        // right of the first.
        EXPECT_EQ(subs[0]->y(), subs[1]->y());
        EXPECT_EQ(subs[0]->geometry().right() + 1, subs[1]->x());
        ui.arrangeChildren(Arrange::TileHorizontal);
        EXPECT_EQ(subs[0]->x(), subs[1]->x());
        // Tiling horizontally stacks them: same left, with the second starting just below the
        // first.
        EXPECT_EQ(subs[0]->geometry().bottom() + 1, subs[1]->y());
        ui.arrangeChildren(Arrange::MinimiseAll);
        EXPECT_TRUE(subs[0]->isMinimized() && subs[1]->isMinimized());
        ui.arrangeChildren(Arrange::ArrangeIcons);
        // Arranging the minimised windows lines their icons up in one row.
        EXPECT_EQ(subs[0]->y(), subs[1]->y());
        EXPECT_NE(subs[0]->x(), subs[1]->x());
    });
}

} // namespace
} // namespace vardo

namespace vardo {
namespace {

// Three children with a menu each, named after the window.
struct ThreeChildren {
    std::vector<Window> windows;
    std::vector<std::string> focused;
    bool secondRefuses = false;

    // The callbacks are bound in a second loop, after every push_back, because a push_back can
    // reallocate the vector and leave references to earlier elements dangling. They also capture
    // this, so a ThreeChildren must not be copied or moved.
    ThreeChildren() {
        for (const char* name : {"PRIMO", "SECONDO", "TERZO"}) {
            Window w{.caption = name};
            w.menus = {{name, {{.text = "Voce", .action = [] {}}}}};
            windows.push_back(std::move(w));
        }
        for (Window& w : windows) {
            w.onFocus = [this, &w] { focused.push_back(w.caption); };
            // Only SECONDO can refuse, and only while secondRefuses is set.
            w.canClose = [this, &w] { return !(secondRefuses && w.caption == "SECONDO"); };
        }
    }
};

// After the active window closes, whichever way, the one below it becomes
// active and its menus take the bar.
TEST(ChildWindow, ClosingTheActiveWindowActivatesTheNextWithItsMenus) {
    struct Case {
        const char* how;
        std::function<void(FrameWindow&, ThreeChildren&)> close;
        QStringList menus; // the bar afterwards
    };
    // Every case leaves TERZO closed and SECONDO active with its menu on the bar.
    const Case cases[] = {
        {"by the program (Chiudi file)",
         [](FrameWindow&, ThreeChildren& c) { c.windows[2].view->close(); }, {"SECONDO"}},
        {"by the close box",
         [](FrameWindow& f, ThreeChildren&) { f.area()->activeSubWindow()->close(); }, {"SECONDO"}},
        {"closing all, stopped by a refusal",
         [](FrameWindow&, ThreeChildren& c) {
             c.secondRefuses = true;
             // Closes from the newest window down, asking each one first; SECONDO refuses, so only
             // TERZO is closed.
             for (int i : {2, 1, 0}) {
                 if (!c.windows[i].canClose()) break;
                 c.windows[i].view->close();
             }
         },
         {"SECONDO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case runs with a fresh interface, frame and children.
        QtUserInterface ui;
        int opened = 0;
        Window frame = sampleFrame(opened);
        ThreeChildren children;
        insideFrame(ui, frame, [&](FrameWindow& shown) {
            for (Window& w : children.windows) ui.openChild(w);
            // The last window opened, TERZO, is active, so only its menu is on the bar.
            ASSERT_EQ(menuTitles(shown), QStringList({"TERZO"}));
            // Cleared so focused records only the activations that the close causes.
            children.focused.clear();
            c.close(shown, children);
            // Lets the activation after the close settle before the bar is checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(menuTitles(shown), c.menus);
            ASSERT_NE(shown.area()->activeSubWindow(), nullptr);
            EXPECT_EQ(shown.area()->activeSubWindow()->windowTitle(), "SECONDO");
            EXPECT_EQ(children.focused, std::vector<std::string>{"SECONDO"});
            // Reset so the frame's own close at the end of insideFrame can close every child.
            children.secondRefuses = false;
        });
    }
}

// The prompt of the highlighted menu item or the hovered toolbar button is in
// the message bar, as Qt's own menus and buttons report it; then the bar is
// empty again.
TEST(Frame, MenuAndToolbarPromptsShowInTheMessageBar) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    insideFrame(ui, frame, [&](FrameWindow& shown) {
        QStatusBar* bar = shown.statusBar();
        QMenu* file = menuNamed(shown, "File");
        ASSERT_NE(file, nullptr);
        // Opens the File menu as if its title were chosen from the bar.
        shown.menuBar()->setActiveAction(file->menuAction());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        const auto items = file->actions();
        QTest::mouseMove(file, file->actionGeometry(items[1]).center());
        EXPECT_TRUE(waitUntil([&] { return bar->currentMessage() == "Apre un file di fatture esistente"; }));
        QTest::keyClick(file, Qt::Key_Escape);
        // The first Escape closes the popup and the second leaves the menu bar, which clears the
        // message.
        QTest::keyClick(shown.menuBar(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !file->isVisible(); }));
        EXPECT_EQ(bar->currentMessage(), "");

        auto* tools = shown.findChild<QToolBar*>();
        ASSERT_NE(tools, nullptr);
        // Index 1 is the Apri button; its tooltip, "Apri file", serves as its prompt.
        QWidget* open = tools->widgetForAction(tools->actions()[1]);
        QTest::mouseMove(open, open->rect().center());
        EXPECT_TRUE(waitUntil([&] { return bar->currentMessage() == "Apri file"; }));
        QTest::mouseMove(shown.area()->viewport(), QPoint(400, 400));
        EXPECT_TRUE(waitUntil([&] { return bar->currentMessage().isEmpty(); }));
    });
}

// "Sovrapponi" leaves each window most of the frame, each one title bar
// further down and right than the one before.
TEST(ChildWindow, CascadeKeepsTheWindowsLargeOneTitleBarApart) {
    QtUserInterface ui;
    int opened = 0;
    Window frame = sampleFrame(opened);
    ThreeChildren children;
    insideFrame(ui, frame, [&](FrameWindow& shown) {
        // Restores the frame to a known size so the cascade geometry does not depend on the
        // screen.
        shown.showNormal();
        shown.resize(1280, 1000);
        for (Window& w : children.windows) ui.openChild(w);
        ui.arrangeChildren(Arrange::Cascade);
        const QRect space = shown.area()->viewport()->rect();
        auto subs = shown.area()->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(subs.size(), 3);
        // The child widget's top offset inside its subwindow is the title bar height, the step the
        // cascade is expected to use.
        const int title = subs[1]->widget()->mapTo(subs[1], QPoint()).y();
        EXPECT_GT(title, 10);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(space.contains(subs[i]->geometry()));
            // At least three quarters of the space: a 1200-pixel-wide viewport needs windows at
            // least 900 wide.
            EXPECT_GE(subs[i]->width(), space.width() * 3 / 4);
            EXPECT_GE(subs[i]->height(), space.height() * 3 / 4);
            if (i > 0) {
                EXPECT_EQ(subs[i]->pos() - subs[i - 1]->pos(), QPoint(title, title));
            }
        }
        // The last window opened, TERZO, stays active after the cascade.
        EXPECT_EQ(shown.area()->activeSubWindow(), subs[2]);
    });
}

} // namespace
} // namespace vardo
