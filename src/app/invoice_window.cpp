/*
 * Builds the child window of one open invoice file and feeds its grid from that file's table.
 * InvoiceRows is the grid's row source: each of its calls first makes the window's table current,
 * moves the table by index position and caches one row of cells, which the column callbacks then
 * read. Clicks, Enter and double clicks run the flag toggles or the edit command, and each path
 * that changes the table clears that cache so the next paint reads again. CHIUDI closes the table,
 * marks the window closed so the source reports no rows, and hands the window back to the frame.
 */
#include "app/invoice_window.h"

#include "app/frame.h"
#include "invoice/invoice_grid.h"
#include "platform/cp1252.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "einvoice/exported_mark.h"
#include "invoice/paid.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"
#include "store/utilities.h"

namespace vardo {

// The invoices of the window's table in index order. Only the rows the grid
// paints are read, and each row's cells are computed once per visit.
class InvoiceRows : public GridSource {
public:
    explicit InvoiceRows(const InvoiceWindow& window) : window_(window) {}

    // Once CHIUDI has closed the table, a paint that still reaches the grid gets zero rows rather
    // than selecting a table that is gone.
    int rowCount() override {
        if (!window_.isOpen()) return 0;
        window_.select();
        return static_cast<int>(db().current().keyCount());
    }
    void goRow(int row) override {
        window_.select();
        WorkArea& t = db().current();
        // Grid rows count from 0 and index positions from 1, so row 0 is key position 1. The cache
        // is kept only when both the cached row and the table's position agree, so a command that
        // moved the table meanwhile makes even the same row number read again.
        if (row != row_ || t.keyPosition() != static_cast<uint32_t>(row + 1)) {
            t.goKeyPosition(static_cast<uint32_t>(row + 1));
            cells_ = invoiceRow();
            row_ = row;
        }
    }
    int currentRow() override {
        window_.select();
        WorkArea& t = db().current();
        // At end of file the table sits past its last key, so no grid row is current and -1 comes
        // back.
        return t.eof() ? -1 : static_cast<int>(t.keyPosition()) - 1;
    }
    // Reads the cells cached by the last goRow, so goRow must come before the column callbacks of
    // each row; column is an index of the columns built in the constructor.
    const std::string& cell(int column) const { return cells_[static_cast<size_t>(column)]; }
    // A command changed the table: cells must be read again.
    void forget() { row_ = -1; }

private:
    const InvoiceWindow& window_;
    InvoiceRow cells_;
    // -1 matches no grid row, so it forces the next goRow to read.
    int row_ = -1;
};

InvoiceWindow::InvoiceWindow(MainFrame& frame, std::string file)
    : frame_(frame), file_(std::move(file)), table_(db().current().alias()) {
    window.caption = file_;
    window.icon = "ICONA";
    window.width = 1011;
    window.height = 800;
    Menu help{"?"};
    help.items = {{"Informazioni", "", "Visualizza informazioni sul programma", aboutBox}};
    // The file menu's close item runs the same close check as the window, and closes the view only
    // when that check let the window go.
    window.menus = {filePopup(frame_, [this] {
                        if (CHIUDI(*this) && window.view) window.view->close();
                    }),
                    editMenu(), viewMenu(), windowMenu(), help};
    // The recent-files list sits in the first menu, the file popup, and holds up to 10 entries;
    // choosing one opens it with no password given.
    mru_ = std::make_unique<TMru>(window.menus[0], 10, "Apre questo file", [this](const std::string& path) {
        if (frame_.commands.openPath) frame_.commands.openPath(frame_, path, {});
    });

    const Commands& c = frame_.commands;
    window.toolbar = {
        {"AGGIUNGI", "Nuova", "Nuova fattura (ALT-N)", commandAction(c.newInvoice, *this)},
        {"DUPLICA", "Duplica", "Duplica fattura (ALT-D)", commandAction(c.duplicateInvoice, *this)},
        {"ELIMINA", "Elimina", "Elimina fattura (ALT-E)", commandAction(c.deleteInvoice, *this)},
        {"RICERCA", "Ricerca", "Ricerca fatture (ALT-R)", commandAction(c.search, *this), true},
        {"TOTALI", "Totali", "Mostra totali (ALT-T)", commandAction(c.totals, *this), true},
        {"STAMPA", "Stampa", "Stampa fattura (ALT-S)", commandAction(c.print, *this)},
        {"FATTXML", "Esporta", "Esporta fattura elettronica XML", commandAction(c.exportXml, *this), true},
        {"FATTXML", "Invia", "Invia fattura elettronica XML", commandAction(c.sendXml, *this)},
        {"PASSWORD", "Passwd", "Imposta password", commandAction(c.password, *this), true},
    };

    rows_ = std::make_shared<InvoiceRows>(*this);
    Grid grid;
    grid.source = rows_;
    for (int i = 0; i < kInvoiceColumns; ++i) {
        const InvoiceColumnSpec& column = kInvoiceColumnSpecs[static_cast<size_t>(i)];
        // Each column callback holds a plain pointer, which stays valid because grid.source shares
        // ownership of the same object with rows_.
        InvoiceRows* source = rows_.get();
        grid.columns.push_back(
            {column.title, column.width, column.align, [source, i] { return source->cell(i); }, column.bitmap});
    }
    grid.onClick = [this](int, int column) { click(column); };
    grid.onDoubleClick = [this](int, int column) {
        // The first click of a double click in a flag column already toggled it.
        if (column != kPaidColumn && column != kExportedColumn) edit();
    };
    grid.onEnter = [this](int) { edit(); };
    window.grid = std::move(grid);
    window.onFocus = [this] { select(); };
    window.canClose = [this] { return CHIUDI(*this); };
    // The recent-files list is read when the window first shows, not during construction.
    window.onFirstShow = [this] { mru_->load(); };
}

Menu InvoiceWindow::editMenu() {
    const Commands& c = frame_.commands;
    Menu m{"Modifica"};
    m.items = {
        {"Nuova fattura...", "ALT-N", "Aggiunge una nuova fattura", commandAction(c.newInvoice, *this), 'N'},
        {"Modifica fattura...", "Invio", "Modifica una fattura", commandAction(c.editInvoice, *this)},
        {"Duplica fattura...", "ALT-D", "Aggiunge una nuova fattura prendendo i dati da quella selezionata",
         commandAction(c.duplicateInvoice, *this), 'D'},
        {"Elimina fattura...", "ALT-E", "Elimina una fattura", commandAction(c.deleteInvoice, *this), 'E'},
        {},
        {"Imposta password...", "", "Imposta la password del file", commandAction(c.password, *this)},
        {},
        {"Gestione clienti...", "", "Gestisce l'archivio anagrafico dei clienti", c.customers},
        {},
        {"Parametri...", "", "Imposta i parametri di fatturazione", commandAction(c.fileParameters, *this)},
        {"Parametri fattura elettronica...", "", "Imposta i parametri per la fattura elettronica",
         c.einvoiceParameters},
    };
    return m;
}

Menu InvoiceWindow::viewMenu() {
    const Commands& c = frame_.commands;
    Menu m{"Visualizza"};
    m.items = {
        {"Ricerca fatture", "ALT-R", "Ricerca una o più fatture"_cp, commandAction(c.search, *this), 'R'},
        {},
        {"Mostra totali", "ALT-T", "Mostra i totali della fattura", commandAction(c.totals, *this), 'T'},
        {"Stampa fattura", "ALT-S", "Stampa la fattura", commandAction(c.print, *this), 'S'},
        {"Stampa tutte le fatture", "", "Stampa tutte le fatture", commandAction(c.printAll, *this)},
        {},
        {"Esporta fattura elettronica XML", "", "Esporta la fattura elettronica in formato XML",
         commandAction(c.exportXml, *this)},
        {"Invia fattura elettronica XML", "", "Invia all'SDI la fattura elettronica in formato XML",
         commandAction(c.sendXml, *this)},
    };
    return m;
}

Menu InvoiceWindow::windowMenu() {
    auto arrange = [](Arrange how) { return [how] { ui().arrangeChildren(how); }; };
    Menu m{"Finestra"};
    m.items = {
        {"Sovrapponi", "", "Dispone le finestre sovrapponendole", arrange(Arrange::Cascade)},
        {"Affianca verticale", "", "Affianca le finestre verticalmente", arrange(Arrange::TileVertical)},
        {"Affianca orizzontale", "", "Affianca le finestre orizzontalmente", arrange(Arrange::TileHorizontal)},
        {},
        {"Iconizza tutto", "", "Riduce tutte le finestre ad icona", arrange(Arrange::MinimiseAll)},
        {"Disponi icone", "", "Allinea le icone", arrange(Arrange::ArrangeIcons)},
        {},
        {"Chiudi tutto", "", "Chiude tutte le finestre", [this] { frame_.closeAll(); }},
    };
    return m;
}

// Every table command acts on the current table, and other windows change which one that is; hence
// the select before each read or command here.
void InvoiceWindow::select() const { db().select(table_); }

void InvoiceWindow::redraw() {
    // Without a grid there is no cache to clear and no view to refresh.
    if (!window.grid) return;
    rows_->forget();
    if (window.view) window.view->refresh();
}

void InvoiceWindow::click(int column) {
    select();
    // Only the paid and exported columns react to a single click; the cache is cleared before the
    // toggle because the toggle changes the row's cells.
    if (column == kPaidColumn) {
        rows_->forget();
        SALDATO(window);
    } else if (column == kExportedColumn) {
        rows_->forget();
        XML(window);
    }
}

void InvoiceWindow::edit() {
    // When the frame's commands have no edit action, Enter and double click do nothing.
    if (!frame_.commands.editInvoice) return;
    select();
    frame_.commands.editInvoice(*this);
    redraw();
}

void APRIFOGLIO(MainFrame& frame, const std::string& file) {
    // The frame takes ownership of the window; the reference stays usable while the frame keeps
    // it.
    InvoiceWindow& w = frame.adopt(std::make_unique<InvoiceWindow>(frame, file));
    ui().openChild(w.window);
}

bool CHIUDI(InvoiceWindow& w) {
    if (ui().escapeHeld()) return false;
    DBCLOSE(w.table());
    // The index is built afresh at every open: one left behind does no harm.
    static_cast<void>(os::removeFile(tableFile(w.file(), "NTX")));
    // The window is marked closed before the frame releases it, and w is not touched after the
    // release.
    w.markClosed();
    w.frame().release(w);
    return true;
}

bool APERTO(MainFrame& frame, const std::string& file) {
    // Paths are compared as exact strings, so the same file reached through a differently spelled
    // path counts as not open.
    for (const auto& w : frame.windows())
        if (w->file() == file) return true;
    return false;
}

const std::vector<FileFilter>& dbaseFilters() {
    // Built once on first use and shared by every caller.
    static const std::vector<FileFilter> filters = {{"File dBase (*.dbf)", "*.dbf"},
                                                    {"Tutti i file (*.*)", "*"}};
    return filters;
}

void SFOGLIA(Dialog& dialog, int index) {
    // Example: with a field of length 80 and a chosen path of 12 characters, the field stores the
    // path padded with spaces to 80 and the cursor goes to 12, just after the path. A cancelled
    // dialog leaves the field as it was but still focuses it.
    Control& field = dialog.controls()[static_cast<size_t>(index)];
    FileDialogSpec request{"Sfoglia", dbaseFilters(), run().PATH, true};
    if (auto chosen = ui().openFileDialog(request))
        dialog.setBoundValue(index, padRight(*chosen, static_cast<size_t>(field.length)));
    dialog.focusTo(index);
    dialog.setCursor(static_cast<int>(trimRight(asText(field.value)).size()));
}

} // namespace vardo
