/*
 * Wraps the engine's work areas with the waiting, locking and ordering rules the rest of the
 * program relies on. Opens, locks and appends that meet another user retry, first silently for a
 * few seconds and then behind a wait box of their own (OwnWait), which replaces whatever message
 * the caller shows and puts it back afterwards. A view is built as an extra index bag in the
 * instance folder, one file per work area named after its number. The order controlling before the
 * view is kept in the run-wide BrowseState so DBCLEARVIEW can bring it back, and CLOSEALL sweeps
 * every view bag it finds. KEYSEARCH keeps its typed text and the record it reached in the same
 * state between keystrokes.
 */
#include "store/utilities.h"

#include "platform/cp1252.h"
#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/ui.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unordered_map>

namespace vardo {

namespace {

using Clock = std::chrono::steady_clock;
// How long lock and append attempts retry with nobody told before the busy box appears.
constexpr auto kSilentWait = std::chrono::seconds(3);

// Between two attempts while nobody is told: short, so the lock is taken the
// moment it is free. While a wait box shows: long enough to leave the
// processor to the others.
void pauseQuietly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
void pauseWaiting() {
    // Events are pumped so the wait box stays drawn and the window answers while the loop holds
    // the caller.
    ui().pumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

const std::string& busyText() {
    // Static, so the converted text is made once and the returned reference stays valid for the
    // whole run.
    static const std::string text = "Il sistema è momentaneamente occupato..."_cp;
    return text;
}

// Shows a wait of our own in place of the caller's; restore() brings the
// caller's text back.
class OwnWait {
public:
    // The caller's message is captured at construction, so restore() can put it back after show()
    // has replaced it.
    OwnWait() : previous_(CURMSG()) {}
    void show(const std::string& text, const std::string& title = {}) {
        // The box on top is taken down before ours goes up; a second show() therefore replaces our
        // own box instead of stacking another.
        POPMSG();
        POPMSG({.text = text, .title = title});
        shown_ = true;
    }
    bool shown() const { return shown_; }
    // Does nothing unless show() ran, so a path that never waited leaves the caller's message
    // untouched.
    void restore() {
        if (!shown_) return;
        POPMSG();
        // When the caller showed nothing, nothing is put back.
        if (previous_) POPMSG(*previous_);
        shown_ = false;
    }

private:
    std::optional<std::string> previous_;
    bool shown_ = false;
};

std::string withBagExtension(const std::string& bag) {
    // A bag named without extension is taken as an .NTX file, e.g. "CLI" becomes "CLI.NTX", while
    // "CLI.IDX" is kept.
    return hasExtension(bag) ? bag : bag + ".NTX";
}

std::string comparableBag(const std::string& bag) {
    // Absolute and upper-cased, so one bag given relative or in another case compares equal to
    // itself.
    return upper(os::absolutePath(withBagExtension(bag)));
}

// The view index of a work area, in the instance folder.
std::string viewBag(int area) {
    // One name per area number, so views of different areas never share a file; CLOSEALL matches
    // the same prefix and extension when it sweeps.
    return run().ACS_TEMP +
           "\x7F"
           "VIEW" +
           std::to_string(area) + ".NTX";
}

bool viewOpen(WorkArea& a) {
    // Compared in comparable form because the engine may report a bag with another path or case
    // than it was added with.
    const std::string view = comparableBag(viewBag(a.number()));
    for (int n = 1; n <= a.orderCount(); ++n)
        if (comparableBag(a.orderBag(n)) == view) return true;
    return false;
}

void eraseView(int area) {
    std::string file = tableFile(viewBag(area));
    // A view left behind is rebuilt by the next view of the area.
    if (os::exists(file)) static_cast<void>(os::removeFile(file));
}

// What the browse grids keep for the run: the order each work area had
// before its view, and the type-ahead search text with the record it found.
struct BrowseState {
    // Keyed by work area number: DBSETVIEW writes an entry and DBCLEARVIEW reads it.
    std::unordered_map<int, int> viewOrders;
    std::string searchText;
    uint32_t searchRecord = 0;
};
// Kept in the run state, so it lasts from one call to the next for the whole run.
BrowseState& browse() { return runState().part<BrowseState>(); }
std::unordered_map<int, int>& viewOrders() { return browse().viewOrders; }

void reopenBags(WorkArea& a, const std::vector<std::string>& bags, int focus) {
    // Clearing first makes the bags come back in the given order; focus is the order number made
    // controlling afterwards.
    a.orderListClear();
    ORDLIST(bags);
    a.setFocus(focus);
}

} // namespace

void DBOPEN(bool newArea, const std::string& path, const std::string& alias, bool shared,
            bool readOnly) {
    // Built before the first try so the caller's message is captured; when the open succeeds at
    // once, no box ever shows.
    OwnWait wait;
    db().open(newArea, path, alias, shared, readOnly);
    if (!NETERR()) return;
    if (shared)
        wait.show("E' in corso un'operazione di sistema...");
    else
        wait.show("Spegnere tutti i terminali...", "Attenzione");
    // Each retry selects this same area again and reopens into it, instead of taking yet another
    // new area.
    const int area = db().currentNumber();
    do {
        pauseWaiting();
        db().select(area);
        db().open(false, path, alias, shared, readOnly);
    } while (NETERR() || !db().current().used());
    wait.restore();
}

void DBCLOSE(const std::string& alias) {
    // The previous area is reselected at the end, so closing another alias leaves the current area
    // as it was.
    const int previous = db().currentNumber();
    const int area = alias.empty() ? previous : db().areaOf(alias);
    // An unknown alias (area 0) or an empty area is ignored.
    if (area == 0 || !db().area(area).used()) return;
    db().area(area).close();
    // The view bag goes with the table, so a later view of this area starts from a fresh file.
    eraseView(area);
    db().select(previous);
}

void CLOSEALL() {
    // A failure of closeAll is held until the view bags are swept and then rethrown, so the
    // temporary files go even when closing fails.
    std::exception_ptr failure;
    try {
        db().closeAll();
    } catch (...) {
        failure = std::current_exception();
    }
    // An empty instance folder means the working folder.
    const std::string folder = run().ACS_TEMP.empty() ? "." : run().ACS_TEMP;
    std::vector<os::DirEntry> entries;
    if (os::listDirectory(folder, entries) == os::Ok) {
        for (const auto& e : entries) {
            // Compared in upper case, so the sweep matches the names whatever their case on disk.
            std::string name = upper(e.name);
            if (!e.directory &&
                name.starts_with("\x7F"
                                 "VIEW") &&
                name.ends_with(".NTX"))
                static_cast<void>(os::removeFile(folder + (folder.ends_with('/') ? "" : "/") + e.name));
        }
    }
    if (failure) std::rethrow_exception(failure);
}

bool NETUSED(const std::string& path) {
    const std::string file = tableFile(path, "DBF");
    // A missing file is not in use, so a caller can go on to create it.
    if (!os::exists(file)) return false;
    // Any reason for refusing the exclusive open counts: that is what an open would meet.
    os::File probe;
    return probe.open(file, os::File::Access::Read, os::File::Share::Exclusive) != os::Ok;
}

void DBLOCK(bool record) {
    auto attempt = [record] {
        return record ? db().current().recordLock() : db().current().fileLock();
    };
    // First phase: an attempt every millisecond for kSilentWait with no message, e.g. a lock
    // released after one second is taken with nobody told.
    const auto silentUntil = Clock::now() + kSilentWait;
    while (Clock::now() < silentUntil) {
        if (attempt()) return;
        pauseQuietly();
    }
    // Second phase: the busy box stays up and attempts go on without limit until one succeeds.
    OwnWait wait;
    wait.show(busyText());
    while (!attempt()) pauseWaiting();
    wait.restore();
}

void DBAPP() {
    OwnWait wait;
    // The file is locked before appending and the new record afterwards; each DBLOCK shows its own
    // box if it has to wait.
    DBLOCK(false);
    // The silent period starts after the file lock, so the append gets its own few quiet seconds.
    const auto silentUntil = Clock::now() + kSilentWait;
    for (;;) {
        db().current().append();
        if (!NETERR()) break;
        // The box goes up once, at the first failure past the silent period; from then on every
        // retry pumps events and sleeps longer.
        if (!wait.shown() && Clock::now() >= silentUntil) wait.show(busyText());
        if (wait.shown())
            pauseWaiting();
        else
            pauseQuietly();
    }
    DBLOCK(true);
    wait.restore();
}

void DBDEL(bool commit) {
    WorkArea& a = db().current();
    // At end of file there is no record to mark, so nothing is locked.
    if (a.eof()) return;
    DBLOCK(false);
    // The record to land on is found before the mark, while the current record is still unmarked.
    a.skip(1);
    const uint32_t next = a.recno();
    a.skip(-1);
    a.markDeleted();
    if (commit) {
        // skip(0) repositions on the same record after the commit.
        a.commit();
        a.skip(0);
    }
    a.goTo(next);
    // Releases the file lock taken above.
    a.unlock();
}

bool DELREC() {
    if (db().current().eof()) {
        shortBeep();
        return false;
    }
    if (!POPMSG("Confermi la cancellazione?", MSG_OKCANCEL)) return false;
    DBDEL();
    return true;
}

void DBGEN(const std::string& path, const Schema& fields, uint64_t minFree) {
    if (ISFULL(driveOf(path), minFree)) throw StepAbandoned{};
    Engine::create(path, fields);
}

std::string GETNEWALIAS() {
    const int previous = db().currentNumber();
    // Area 0 selects the first free area, whose number names the alias; the caller's area is then
    // reselected.
    db().select(0);
    char alias[16];
    // %03d pads to three digits, e.g. area 7 gives "ALIAS007"; a larger number is written in full.
    std::snprintf(alias, sizeof alias, "ALIAS%03d", db().currentNumber());
    db().select(previous);
    return alias;
}

void ORDBUILD(const std::string& bag, const std::string& tag, const std::string& keyText,
              KeyFunction keyFunction, bool unique) {
    std::string key = keyText;
    static const std::string fieldPrefix = "FIELD -> ";
    // Every occurrence is removed, e.g. "FIELD -> CODE + FIELD -> NAME" becomes "CODE + NAME".
    for (size_t at; (at = key.find(fieldPrefix)) != std::string::npos;)
        key.erase(at, fieldPrefix.size());
    db().current().createOrder(withBagExtension(bag), tag, key, std::move(keyFunction), unique);
}

void ORDADD(const std::string& bag) {
    db().current().orderListAdd(withBagExtension(bag));
}

std::vector<std::string> ORDLIST(const std::string& excluded) {
    WorkArea& a = db().current();
    // With an empty exclusion the skip text is empty and matches no bag, so every bag is kept.
    const std::string skip = excluded.empty() ? std::string() : comparableBag(excluded);
    std::vector<std::string> bags;
    for (int n = 1; n <= a.orderCount(); ++n)
        if (comparableBag(a.orderBag(n)) != skip) bags.push_back(a.orderBag(n));
    return bags;
}

void ORDLIST(const std::vector<std::string>& bags) {
    for (const auto& bag : bags) ORDADD(bag);
}

std::string ORDBAGNAME(int order) {
    return db().current().orderBag(order);
}

void DBSETVIEW(RecordFilter condition, const std::string& keyText) {
    WorkArea& a = db().current();
    // A view already open here is cleared first, bringing back the earlier orders before the new
    // view is built.
    if (viewOpen(a)) DBCLEARVIEW();
    const std::string view = viewBag(a.number());
    const std::vector<std::string> bags = ORDLIST(view);
    // For example, an empty key with order 2 controlling takes order 2's key; with no order
    // controlling, RECNO() keeps physical order.
    const std::string key = !keyText.empty()       ? keyText
                            : a.orderNumber() != 0 ? a.orderKey()
                                                   : std::string("RECNO()");
    // A box is shown only when none shows yet, and only that box is taken down afterwards.
    const bool showsWait = !CURMSG();
    if (showsWait) POPMSG("Elaborazione in corso...");
    // Saved before the list is cleared, for DBCLEARVIEW and for the failure path below.
    viewOrders()[a.number()] = a.orderNumber();
    try {
        // The list is emptied so the view is built with only the pending condition, which also
        // leaves deleted records out.
        a.orderListClear();
        a.setOrderCondition({.text = "!DELETED()", .function = std::move(condition)});
        ORDBUILD(view, {}, key);
        // The old bags come back first, so the view bag added next is the last order and gets the
        // focus.
        reopenBags(a, bags, 0);
        ORDADD(view);
        a.setFocus(a.orderCount());
    } catch (...) {
        // The table keeps the orders it had, whatever stopped the view.
        try {
            reopenBags(a, bags, viewOrders()[a.number()]);
        } catch (...) {
        }
        eraseView(a.number());
        if (showsWait) POPMSG();
        // After the cleanup the original exception goes on to the caller.
        throw;
    }
    if (showsWait) POPMSG();
    a.goTop();
}

void DBCLEARVIEW() {
    WorkArea& a = db().current();
    const std::vector<std::string> bags = ORDLIST(viewBag(a.number()));
    // An area that never had a view gets 0 here.
    const int focus = viewOrders()[a.number()];
    // A step that failed is tried again, but a few times only: a bag that
    // cannot be reopened at all must not hold the program in a loop of messages.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (guarded([&] {
                a.orderListClear();
                eraseView(a.number());
                reopenBags(a, bags, focus);
                a.goTop();
            }))
            return;
    }
    // Last resort: every order closed, records in physical order.
    guarded([&] {
        a.orderListClear();
        a.goTop();
    });
}

void KEYSEARCH(const std::function<void()>& redraw, int keyCode, const std::string& prefix) {
    // References into the run state, so changes last until the next keystroke.
    std::string& searchText = browse().searchText;
    uint32_t& searchRecord = browse().searchRecord;
    if (!redraw) {
        searchText.clear();
        return;
    }
    WorkArea& a = db().current();
    // A move to another record since the last search starts the text afresh.
    if (a.recno() != searchRecord) searchText.clear();
    // Only backspace (8) and printable ASCII 32–126 count; any other key leaves text and position
    // alone.
    if (keyCode != 8 && (keyCode < 32 || keyCode > 126)) return;
    const uint32_t before = a.recno();
    if (keyCode == 8) {
        if (!searchText.empty()) searchText.pop_back();
    } else {
        searchText += upper(std::string(1, static_cast<char>(keyCode)));
    }
    // The prefix goes before the typed text, e.g. prefix "A" with "RO" typed seeks "ARO".
    if (!a.seek(prefix + searchText)) {
        // A character that finds nothing is dropped and the grid goes back to its record.
        if (!searchText.empty()) searchText.pop_back();
        a.goTo(before);
    }
    // A deleted record reached by the seek is passed over.
    if (a.deleted()) a.skip(1);
    if (a.recno() != before) redraw();
    // Remembered so the next key can tell whether the user moved in between.
    searchRecord = a.recno();
}

} // namespace vardo
