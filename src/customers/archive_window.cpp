#include "customers/archive_window.h"

#include "common/dialog.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/ui.h"
#include "customers/archive.h"
#include "customers/customer_editor.h"
#include "platform/cp1252.h"
#include "store/engine.h"
#include "store/utilities.h"

namespace vardo {

namespace {

// The archive's customers in index order, one row each.
class CustomerRows : public GridSource {
public:
    explicit CustomerRows(WorkArea& table) : table_(table) {}
    int rowCount() override { return static_cast<int>(table_.keyCount()); }
    void goRow(int row) override {
        if (table_.keyPosition() != static_cast<uint32_t>(row + 1))
            table_.goKeyPosition(static_cast<uint32_t>(row + 1));
    }
    int currentRow() override { return table_.eof() ? -1 : static_cast<int>(table_.keyPosition()) - 1; }

private:
    WorkArea& table_;
};

// The type-ahead search of the grid: a typed character narrows the search,
// Backspace widens it, any other move starts it afresh.
void typeAhead(int key) {
    if (key == 0)
        KEYSEARCH();
    else
        KEYSEARCH([] {}, key);
}

void editSelected() {
    CLIENTE(false);
    KEYSEARCH();
}

// Deletes the selected customer after the question. The customer that followed
// it becomes selected, or the new last one when it was the last, so that the
// grid never shows a selection the commands do not see.
void deleteSelected() {
    WorkArea& t = db().current();
    if (DELREC() && t.eof()) t.goBottom();
    KEYSEARCH();
}

} // namespace

void buildArchiveDialog(Dialog& d, WorkArea& archive) {
    auto grid = std::make_shared<Grid>();
    grid->columns.push_back(
        {.title = "CLIENTI", .width = 320, .cell = [&archive] { return archive.text("RAGSOC"); }});
    grid->source = std::make_shared<CustomerRows>(archive);
    grid->onDoubleClick = [](int, int) { editSelected(); };
    grid->onEnter = [](int) { editSelected(); };
    grid->onKey = typeAhead;
    d.add({.id = 101, .kind = ControlKind::Browse, .grid = grid});

    auto selected = [&archive] { return !archive.eof(); };
    d.add({.id = 201, .kind = ControlKind::Button, .label = "&Chiudi"});
    d.add({.id = 202, .kind = ControlKind::Button, .label = "&Aggiungi", .action = [] {
               CLIENTE(true);
               KEYSEARCH();
           }});
    d.add({.id = 203, .kind = ControlKind::Button, .label = "&Modifica", .when = selected,
           .action = editSelected});
    d.add({.id = 204, .kind = ControlKind::Button, .label = "&Elimina", .when = selected,
           .action = deleteSelected});
}

void CLIENTI() {
    if (NETUSED("CLIENTI")) {
        POPMSG("L'operazione non può essere effettuata in quanto il file è attualmente "
               "utilizzato da un altro utente."_cp,
               MSG_INFO);
        return;
    }
    std::optional<CustomerArchive> archive;
    if (!guarded([&] { archive.emplace(CustomerArchive::Mode::Exclusive); })) return;
    KEYSEARCH();
    Dialog d("CLIENTI", "Clienti");
    buildArchiveDialog(d, archive->table());
    ui().runDialog(d);
    KEYSEARCH();
    // Customers deleted in the window go for good now.
    guarded([&] { archive->table().pack(); });
    guarded([&] { archive->close(); });
}

} // namespace vardo
