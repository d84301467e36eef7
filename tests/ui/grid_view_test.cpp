#include "common/window.h"
#include "ui/grid_view.h"
#include "ui_helpers.h"

#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vardo {
namespace {

using test::ListSource;

// Texts that a grid cell meets: short and long (past its cell), accented and
// euro, spaces at either end, empty, and a tab the grid leaves to the style.
const std::vector<std::string> kTexts = {"1",
                                         "Rossi Mario",
                                         "",
                                         "1.234,56",
                                         "\xE0\xE8\xEC\xF2\xF9 \x80 12",
                                         "  a  ",
                                         "CLIENTE 311 - Via dei Mille 1, Roma",
                                         "tab\there",
                                         "31/12/2016   02/01/2017"};

// The grid draws its text cells from layouts it keeps; every page must look
// exactly as the style draws it, the selected row and the focused cell
// included, and a page drawn again from the kept layouts too.
TEST(GridViewTest, CellsLookExactlyAsTheStyleDrawsThem) {
    auto source = std::make_shared<ListSource>(40);
    source->current = 2;
    Grid grid;
    grid.source = source;
    const std::vector<std::pair<int, Align>> columns = {{32, Align::Right},
                                                        {198, Align::Left},
                                                        {72, Align::Center},
                                                        {20, Align::Right},
                                                        {90, Align::Left}};
    for (size_t c = 0; c < columns.size(); ++c)
        grid.columns.push_back(
            {"C" + std::to_string(c), columns[c].first, columns[c].second,
             [source, c] { return kTexts[(size_t(source->current) + c) % kTexts.size()]; }});

    GridView view(grid);
    view.resize(480, 260);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.style()->name(), "fusion") << "the grid draws its own texts under Fusion only";
    view.setFocus();

    auto page = [&] { return view.grab().toImage(); };
    auto asTheStyle = [&] {
        QAbstractItemDelegate* ours = view.itemDelegate();
        QStyledItemDelegate plain;
        view.setItemDelegate(&plain);
        QImage image = page();
        view.setItemDelegate(ours);
        return image;
    };
    for (bool keyboardFocus : {false, true}) {
        view.window()->setAttribute(Qt::WA_KeyboardFocusChange, keyboardFocus);
        const QImage first = page();
        EXPECT_EQ(first, asTheStyle()) << "keyboard focus " << keyboardFocus;
        EXPECT_EQ(page(), first) << "drawn again, keyboard focus " << keyboardFocus;
    }
}

} // namespace
} // namespace vardo
