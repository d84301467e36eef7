/*
 * Tests the open and save file dialogs that QtUserInterface shows, by inspecting the QFileDialog
 * through its child widgets while it is modal. Each test first registers a whenModal callback and
 * then makes the blocking dialog call; the callback runs while that call waits, checks the dialog,
 * and ends it by accepting a name or rejecting. The listing checks poll with waitUntil because the
 * dialog's entries can appear after it is shown.
 */
#include "platform/cp1252.h"
#include "common/ui.h"
#include "support/work_folder.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace vardo {
namespace {

using test::waitUntil;
using test::whenModal;

// The names the dialog lists in its folder.
QStringList listed(QFileDialog& dialog) {
    // Finds Qt's own list view by its object name and returns an empty list if there is none, so
    // the comparisons fail rather than crash.
    QStringList names;
    auto* view = dialog.findChild<QListView*>("listView");
    if (!view) return names;
    // Only rows under the root index are read, so the list holds the entries of the shown folder
    // alone.
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
        names << view->model()->index(r, 0, view->rootIndex()).data().toString();
    // Sorted so the comparison does not depend on the order the model fills in.
    names.sort();
    return names;
}

TEST(FileDialogs, OpenAndSaveUseTitleFiltersAndFolder) {
    QtUserInterface ui;
    test::WorkFolder folder;
    test::writeFileBytes(folder / "FATTURE.DBF", "x");
    test::writeFileBytes(folder / "NOTE.TXT", "x");
    FileDialogSpec request{.title = "Sfoglia",
                        .filters = {{"File dBase (*.dbf)", "*.dbf"}, {"Tutti i file", "*.*"}},
                        .folder = folder.path(),
                        .fileMustExist = true};
    // The same request, with fileMustExist set, goes through both the open and the save dialog.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        whenModal([&](QWidget* shown) {
            auto* dialog = dynamic_cast<QFileDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Sfoglia");
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->count(), 2);
            EXPECT_EQ(types->itemText(0), "File dBase (*.dbf)");
            EXPECT_EQ(types->itemText(1), "Tutti i file");
            EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.path()));
            // Upper-case table names match the lower-case pattern; folders stay listed.
            const QStringList expected{"FATTURE.DBF", "temp"};
            // The failure message shows what the dialog actually listed.
            EXPECT_TRUE(waitUntil([&] { return listed(*dialog) == expected; }))
                << listed(*dialog).join(",").toStdString();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            // The typed name plus Return accepts the dialog with that file.
            QTest::keyClicks(name, "FATTURE.DBF");
            QTest::keyClick(name, Qt::Key_Return); // replacing it asks nothing
        });
        // Blocks until the whenModal callback has accepted the dialog; the result is the chosen
        // file's full path.
        auto chosen = save ? ui.saveFileDialog(request) : ui.openFileDialog(request);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, folder / "FATTURE.DBF");
    }
}

// Qt's own dialog speaks Italian, and each filter reads as the program names
// it: "Tutti i file (*.*)" once, finding files with and without a dot.
TEST(FileDialogs, SpeakItalianAndShowEachFilterOnce) {
    QtUserInterface ui;
    test::WorkFolder folder;
    test::writeFileBytes(folder / "FATTURE.DBF", "x");
    test::writeFileBytes(folder / "LEGGIMI", "x");
    FileDialogSpec request{.title = "Apri",
                           .filters = {{"File dBase (*.dbf)", "*.dbf"}, {"Tutti i file (*.*)", "*"}},
                           .folder = folder.path(),
                           .fileMustExist = true};
    whenModal([&](QWidget* shown) {
        auto* dialog = dynamic_cast<QFileDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        auto text = [&](const char* name) {
            auto* label = dialog->findChild<QLabel*>(name);
            return label ? label->text() : QString();
        };
        EXPECT_EQ(text("lookInLabel"), "Cerca in:");
        EXPECT_EQ(text("fileNameLabel"), "&Nome del file:");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Annulla");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->itemText(0), "File dBase (*.dbf)");
        EXPECT_EQ(types->itemText(1), "Tutti i file (*.*)");
        EXPECT_TRUE(waitUntil([&] { return listed(*dialog) == QStringList({"FATTURE.DBF", "temp"}); }));
        // Switching to the second filter, whose pattern is "*", brings in LEGGIMI, which has no
        // dot.
        dialog->selectNameFilter(dialog->nameFilters().at(1));
        EXPECT_TRUE(waitUntil([&] {
            return listed(*dialog) == QStringList({"FATTURE.DBF", "LEGGIMI", "temp"});
        })) << listed(*dialog).join(",").toStdString();
        // Rejecting the dialog is what makes openFileDialog return an empty optional.
        dialog->reject();
    });
    EXPECT_FALSE(ui.openFileDialog(request).has_value());
}

} // namespace
} // namespace vardo
