/*
 * Implements the table engine's work areas and the engine that numbers them. Each open area keeps
 * three record-sized buffers: blank_ for the end position, read_ for the record as read, and work_
 * for edits. current_ points at whichever of these, or at table storage, holds the current record.
 * Every movement first calls startMove, which flushes a changed record; only then does it load a
 * record by physical number or by a place in the controlling order. flush works out each order's
 * change before the write and applies it only after the write succeeds. Engine creates areas on
 * demand in a vector indexed by area number and selects them by number or by alias.
 */
#include "store/engine.h"

#include "common/error.h"
#include "common/format.h"
#include "common/run_state.h"
#include "store/filenames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <utility>

namespace vardo {

namespace {

// What an area without a table reads: a live, blank nothing.
const char kNoRecord[1] = {' '};

// A name no other bag in the temporary folder has, whichever instance made it.
std::string temporaryBagPath() {
    // One generator is seeded once and shared by all calls; the loop draws again until the name is
    // not already on disk.
    static std::mt19937 pick{std::random_device{}()};
    for (;;) {
        char name[32];
        // A 32-bit draw gives eight hex digits; a draw of 0x1A2B makes "/VARDO00001A2B.NTX".
        std::snprintf(name, sizeof name, "/VARDO%08X.NTX", static_cast<unsigned>(pick()));
        std::string path = os::tempDirectory() + name;
        if (!os::exists(path)) return path;
    }
}

} // namespace

// --- opening and closing ------------------------------------------------------

WorkArea::WorkArea(int number) : number_(number), current_(kNoRecord) {}

void WorkArea::open(const std::string& file, const std::string& alias, bool shared, bool readOnly) {
    // Closing first writes any changed record of a previous table and drops its orders, so the
    // open below starts from an empty area even if it throws.
    close();
    table_.open(file, shared, readOnly);
    alias_ = alias;
    const Schema& fields = table_.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        fieldPos_.emplace(fields[i].name, static_cast<int>(i + 1));
    const size_t length = table_.recordLength();
    // All three buffers take the table's record length; blank_ stays all spaces and is what the
    // end position reads.
    blank_.assign(length, ' ');
    read_.assign(length, ' ');
    work_.assign(length, ' ');
    // goTop flushes nothing here (dirty_ is false) and lands on the first live record, or on the
    // end position when there is none.
    goTop();
}

void WorkArea::close() {
    if (!used()) return;
    // Only the first failure is kept; teardown goes on regardless, so the area ends empty even
    // when flush or the table close throws.
    std::exception_ptr failure;
    try {
        flush();
    } catch (...) {
        failure = std::current_exception();
    }
    dropOrders();
    try {
        table_.close();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    alias_.clear();
    fieldPos_.clear();
    dirty_ = false;
    // Pointing at a one-byte space keeps deleted(), which reads current_[0], valid and false while
    // no table is open.
    current_ = kNoRecord;
    recno_ = 0;
    eof_ = bof_ = true;
    found_ = false;
    pending_ = {};
    if (failure) std::rethrow_exception(failure);
}

void WorkArea::requireTable() const {
    if (!used()) throw engineError(EG_NOALIAS, "Workarea not in use");
}

void WorkArea::requireWritable() const {
    requireTable();
    if (readOnly()) throw readOnlyError(path());
}

// --- the current record ---------------------------------------------------------

uint32_t WorkArea::recordCount() {
    requireTable();
    return table_.recordCount();
}

bool WorkArea::load(uint32_t r) {
    // load drops dirty_ without writing, so callers that may hold a change go through startMove
    // (which flushes) first.
    orderPosValid_ = false;
    dirty_ = false;
    // Record 0 or any number past the known count lands on the end position, e.g. goTo(50) on a
    // 10-record table gives recno 11.
    if (r < 1 || r > table_.knownCount()) {
        toEnd();
        return false;
    }
    recno_ = r;
    // current_ takes the pointer returned by the table, which may be read_ or the file's own
    // storage.
    current_ = table_.record(r, read_.data());
    eof_ = false;
    return true;
}

void WorkArea::reload() {
    // At the end position the blank record is shown again instead of reading record
    // knownCount()+1.
    if (eof_)
        toEnd();
    else
        load(recno_);
}

void WorkArea::toEnd() {
    // The end position is one past the last record: with 10 records it is recno 11.
    recno_ = table_.knownCount() + 1;
    current_ = blank_.data();
    eof_ = true;
    dirty_ = false;
    orderPosValid_ = false;
}

const char* WorkArea::original() {
    // A shared record is kept as it was read; an exclusive one nobody else changes.
    return table_.shared() ? read_.data() : table_.record(recno_, read_.data());
}

void WorkArea::makeDirty() {
    if (dirty_) return;
    // Only the first change copies the current bytes into work_; later puts edit work_ directly
    // through current_.
    std::memcpy(work_.data(), current_, work_.size());
    current_ = work_.data();
    dirty_ = true;
}

void WorkArea::flush() {
    if (!dirty_) return;
    // Every order's change is worked out before the write and applied after it,
    // so that a failed write leaves the orders as they were.
    struct Change {
        // Computed from the unchanged bytes before the write: on an exclusive table original()
        // reads back from the file, so after the write it would return the new bytes.
        std::optional<size_t> oldPos;
        bool in = false;
        std::string key;
    };
    std::vector<Change> changes(orders_.size());
    const Record old(*this, original(), recno_);
    const Record changed(*this, work_.data(), recno_);
    for (size_t i = 0; i < orders_.size(); ++i) {
        Order& o = orders_[i];
        Change& c = changes[i];
        c.oldPos = o.entryOf(old);
        c.in = !changed.deleted() && o.accepts(changed);
        if (c.in) o.keyOf(changed, c.key);
    }
    table_.writeRecord(recno_, work_.data());
    dirty_ = false;
    for (size_t i = 0; i < orders_.size(); ++i) {
        Order& o = orders_[i];
        Change& c = changes[i];
        // A record that stays in the order under the same key keeps its entry. A key change from
        // "A" to "B" erases the old entry and inserts the new key. A record now marked deleted or
        // rejected by the condition is only erased.
        if (c.oldPos && c.in && o.keyAt(*c.oldPos) == c.key) continue;
        if (c.oldPos) o.erase(*c.oldPos);
        if (c.in) o.insert(c.key, recno_);
    }
    // read_ is made to match what was written, so a later original() on a shared table returns the
    // new bytes.
    std::memcpy(read_.data(), work_.data(), read_.size());
    current_ = table_.shared() ? read_.data() : table_.record(recno_, read_.data());
    orderPosValid_ = false;
}

// --- movement ---------------------------------------------------------------------

size_t WorkArea::orderPosition() {
    Order* o = controlling();
    // The caller must have a controlling order. At the end position the place is one past the last
    // entry, so stepping back starts at the last one.
    if (eof_) return o->size();
    if (!orderPosValid_) {
        // The place is cached until a load, flush, focus change or end position clears
        // orderPosValid_.
        orderPos_ = o->placeOf(record());
        orderPosValid_ = true;
    }
    return orderPos_;
}

bool WorkArea::loadAt(size_t pos) {
    // Fails when the entry's record number is past the known count or the record is marked
    // deleted; the cached place is set only on success.
    if (!load(controlling()->recnoAt(pos)) || !live()) return false;
    orderPos_ = pos;
    orderPosValid_ = true;
    return true;
}

bool WorkArea::stepForward() {
    if (Order* o = controlling()) {
        size_t pos = orderPosition();
        // Moves past pos only when it holds the current record itself; otherwise the entry at pos
        // is already the next candidate.
        if (pos < o->size() && o->recnoAt(pos) == recno_) ++pos;
        for (; pos < o->size(); ++pos)
            if (loadAt(pos)) return true;
        return false;
    }
    if (eof_) return false;
    for (uint32_t r = recno_ + 1; r <= table_.knownCount(); ++r)
        if (load(r) && live()) return true;
    return false;
}

bool WorkArea::stepBack() {
    if (controlling()) {
        // The post-decrement tests first and then uses the smaller value: from place 3 it tries 2,
        // 1, 0.
        for (size_t pos = orderPosition(); pos-- > 0;)
            if (loadAt(pos)) return true;
        return false;
    }
    // At the end position the scan starts at the last record; otherwise at recno_-1, and from
    // record 1 it does not run at all.
    for (uint32_t r = eof_ ? table_.knownCount() : recno_ - 1; r >= 1; --r)
        if (load(r) && live()) return true;
    return false;
}

void WorkArea::startMove() {
    requireTable();
    // Flushing first is required: the load that follows clears dirty_ and would otherwise lose the
    // change.
    flush();
    // Its result is not used here; movement below is bounded by knownCount().
    table_.recordCount();
    found_ = bof_ = false;
}

void WorkArea::goTop() {
    startMove();
    eof_ = false;
    if (Order* o = controlling()) {
        for (size_t pos = 0; pos < o->size(); ++pos)
            if (loadAt(pos)) return;
    } else {
        for (uint32_t r = 1; r <= table_.knownCount(); ++r)
            if (load(r) && live()) return;
    }
    // With no live record at all, the area sits at the end position with both eof and bof set.
    toEnd();
    bof_ = true;
}

void WorkArea::goBottom() {
    startMove();
    eof_ = false;
    if (Order* o = controlling()) {
        for (size_t pos = o->size(); pos-- > 0;)
            if (loadAt(pos)) return;
    } else {
        for (uint32_t r = table_.knownCount(); r >= 1; --r)
            if (load(r) && live()) return;
    }
    toEnd();
    bof_ = true;
}

void WorkArea::goTo(uint32_t r) {
    startMove();
    load(r);
}

void WorkArea::skip(long n) {
    startMove();
    if (n == 0) {
        // n == 0 reads the current record again from the table; at the end position nothing is
        // read.
        if (!eof_) load(recno_);
        return;
    }
    for (; n > 0; --n) {
        if (!stepForward()) {
            toEnd();
            return;
        }
    }
    for (; n < 0; ++n) {
        if (!stepBack()) {
            // Running off the top leaves the first live record current with bof set, since goTop
            // clears bof when it finds one. From the second live record, skip(-5) steps back once
            // and then fails.
            goTop();
            bof_ = true;
            return;
        }
    }
}

bool WorkArea::seek(const Value& key) {
    startMove();
    Order* o = controlling();
    if (o) {
        // The seek value is turned into key bytes of the order's type and length; only its prefix
        // has to match.
        std::string prefix = KeyExpr::seekBytes(key, o->keyType(), o->keyLength());
        for (size_t pos = o->findPrefix(prefix);
             pos < o->size() && o->keyAt(pos).substr(0, prefix.size()) == prefix; ++pos) {
            if (loadAt(pos)) {
                found_ = true;
                return true;
            }
        }
    }
    // Also reached when there is no controlling order: seek then always fails at the end position.
    toEnd();
    return false;
}

// --- records ------------------------------------------------------------------------

void WorkArea::append() { appendRecord({}); }

void WorkArea::appendRecord(const FieldValues& values) {
    requireWritable();
    flush();
    std::vector<char> bytes = blank_;
    for (const auto& [name, value] : values) {
        // An unknown field name throws here, before anything is written.
        const auto index = static_cast<size_t>(requireField(name) - 1);
        encodeField(table_.fields()[index], value, bytes.data() + table_.fieldOffset(index));
    }
    setNetErr(false);
    found_ = false;
    uint32_t r = table_.appendRecord(bytes.data());
    // A returned record number of 0 means the append lock could not be had; nothing has been added
    // and no order changed.
    if (r == 0) {
        raiseWithDefault(fileError(EG_APPENDLOCK, os::LockViolation, path()));
        return;
    }
    load(r);
    bof_ = false;
    const Record appended = record();
    std::string key;
    for (Order& o : orders_) {
        if (!o.accepts(appended)) continue;
        o.keyOf(appended, key);
        // The new record is inserted into every order whose condition accepts it.
        o.insert(key, r);
    }
}

void WorkArea::markDeleted() {
    requireWritable();
    if (eof_) return;
    makeDirty();
    // Byte 0 of a record is its deletion flag; only the buffer changes, and the write comes at the
    // next flush.
    work_[0] = '*';
}

void WorkArea::recall() {
    requireWritable();
    if (eof_) return;
    makeDirty();
    work_[0] = ' ';
}

void WorkArea::commit() {
    requireTable();
    flush();
    table_.sync();
}

void WorkArea::revert() {
    if (!dirty_) return;
    dirty_ = false;
    // work_ keeps the dropped bytes; the next makeDirty copies over them.
    current_ = original();
}

void WorkArea::pack() {
    requireWritable();
    if (shared()) throw exclusiveRequiredError(path());
    flush();
    // When table_.pack() reports true, every order is rebuilt from a physical scan and written.
    if (table_.pack()) {
        for (Order& o : orders_) {
            buildEntries(o, false);
            o.write();
        }
    }
    goTop();
}

// --- fields ---------------------------------------------------------------------------

int WorkArea::fieldPos(std::string_view name) const {
    auto it = fieldPos_.find(name);
    if (it != fieldPos_.end()) return it->second;
    // The second lookup tries the upper-cased, trimmed name, so "name " finds "NAME".
    it = fieldPos_.find(upper(trim(name)));
    return it != fieldPos_.end() ? it->second : 0;
}

int WorkArea::requireField(std::string_view name) const {
    requireTable();
    int pos = fieldPos(name);
    if (pos == 0) throw engineError(EG_NOVAR, "Variable does not exist", std::string(name));
    return pos;
}

void WorkArea::requireFieldPos(int pos) const {
    requireTable();
    // Valid positions run from 1 to fieldCount(); anything else raises an argument error naming
    // the position.
    if (pos < 1 || static_cast<size_t>(pos) > fieldCount())
        throw engineError(EG_ARG, "Argument error", std::to_string(pos));
}

Value WorkArea::get(int pos) {
    return valueAt(pos, current_);
}

Value WorkArea::valueAt(int pos, const char* bytes) const {
    requireFieldPos(pos);
    return table_.value(static_cast<size_t>(pos - 1), bytes);
}

Value Record::get(int pos) const {
    return area_->valueAt(pos, bytes_);
}

std::string_view Record::stored(int pos) const {
    area_->requireFieldPos(pos);
    const auto index = static_cast<size_t>(pos - 1);
    // The raw bytes of the field, taken at its offset with its declared width.
    return {bytes_ + area_->table_.fieldOffset(index), static_cast<size_t>(area_->table_.fields()[index].width)};
}

double Record::number(int pos) const {
    const std::string_view bytes = stored(pos);
    // Fields of a type other than 'N' give 0.0 instead of failing.
    return area_->field(pos).type == 'N' ? numberOfText(bytes) : 0.0;
}

Value Record::get(std::string_view name) const {
    return area_->valueAt(area_->requireField(name), bytes_);
}

void WorkArea::put(int pos, const Value& value) {
    requireWritable();
    requireFieldPos(pos);
    // The checks above still raise for a bad area or position even at the end position, where the
    // put itself does nothing.
    if (eof_) return;
    makeDirty();
    const auto index = static_cast<size_t>(pos - 1);
    encodeField(table_.fields()[index], value, work_.data() + table_.fieldOffset(index));
}

// --- orders -------------------------------------------------------------------------------

void WorkArea::scan(const std::function<void(const Record&)>& visit) {
    requireTable();
    constexpr size_t kBlockBytes = 1 << 18;
    const size_t length = table_.recordLength();
    // Records per block are 256 KiB divided by the record length, at least 1. With 100-byte
    // records and 6000 records the blocks hold 2621, 2621 and 758.
    const uint32_t perBlock = static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / length));
    std::vector<char> block;
    const uint32_t count = table_.recordCount();
    for (uint32_t first = 1; first <= count; first += perBlock) {
        const uint32_t n = std::min(perBlock, count - first + 1);
        block.resize(static_cast<size_t>(n) * length);
        const char* bytes = table_.records(first, n, block.data());
        // Each Record points into the block, so visit must not keep it after returning.
        for (uint32_t i = 0; i < n; ++i) visit(Record(*this, bytes + static_cast<size_t>(i) * length, first + i));
    }
}

void WorkArea::buildEntries(Order& order, bool useCurrentOrder) {
    // With useCurrentOrder, entries are added in the sequence of the order that is controlling
    // before the new one takes over.
    if (Order* o = controlling(); useCurrentOrder && o) {
        const uint32_t count = table_.recordCount();
        OrderEntries entries(order, o->size());
        std::vector<uint32_t> inOrder;
        for (size_t pos = 0; pos < o->size(); ++pos) inOrder.push_back(o->recnoAt(pos));
        // Each record is read once, into the buffer of the current one (read
        // again at the end) or straight from the file's view.
        for (uint32_t r : inOrder)
            if (r <= count) entries.add(Record(*this, table_.record(r, read_.data()), r));
        entries.assignToOrder();
        // read_ served as the read buffer for every record above, so the current record is read
        // back.
        reload();
    } else {
        OrderEntries entries(order, table_.knownCount());
        scan([&](const Record& record) { entries.add(record); });
        entries.assignToOrder();
    }
}

void WorkArea::createOrder(const std::string& bag, const std::string& tag,
                           const std::string& keyText, KeyFunction keyFunction,
                           bool unique) {
    requireTable();
    flush();
    // The pending condition is taken and cleared before anything can throw, so it never carries
    // over to the next build.
    OrderCondition condition = std::exchange(pending_, {});
    const bool useCurrentOrder = condition.useCurrentOrder;
    RecordFilter filter = condition.function;
    std::string path = condition.temporary ? temporaryBagPath() : tableFile(bag);
    // An empty tag takes the upper-cased first 10 characters of the bag's base name: customer_list
    // gives CUSTOMER_L.
    std::string name = upper(tag.empty() ? baseName(bag).substr(0, 10) : tag);

    Order order(name, keyText, std::move(keyFunction), std::move(condition), unique, structure());
    order.setBagPath(path);
    buildEntries(order, useCurrentOrder);
    order.write();
    if (filter)
        db().bagConditions()[path] = std::move(filter);
    else
        db().bagConditions().erase(path);

    auto same = std::find_if(orders_.begin(), orders_.end(),
                             [&](const Order& o) { return o.bagPath() == path; });
    if (same != orders_.end()) {
        *same = std::move(order);
        // A rebuilt bag already open replaces its order in place and keeps its order number.
        controlling_ = static_cast<int>(same - orders_.begin()) + 1;
    } else {
        orders_.push_back(std::move(order));
        controlling_ = orderCount();
    }
    goTop();
}

void WorkArea::orderListAdd(const std::string& bag) {
    requireTable();
    flush();
    std::string path = tableFile(bag);
    for (const Order& o : orders_)
        if (o.bagPath() == path) return;
    auto known = db().bagConditions().find(path);
    Order order =
        Order::read(path, structure(), known != db().bagConditions().end() ? known->second : nullptr);
    // A bag that counts records the table does not have was left from an
    // earlier table of that name: its texts are good, its entries are not.
    const uint32_t count = table_.recordCount();
    for (size_t pos = 0; pos < order.size(); ++pos) {
        // Any entry pointing past the current record count makes the whole bag be rebuilt from a
        // physical scan.
        if (order.recnoAt(pos) > count) {
            buildEntries(order, false);
            break;
        }
    }
    orders_.push_back(std::move(order));
    // The added order becomes controlling only when the area was in physical order.
    if (controlling_ == 0) controlling_ = orderCount();
    orderPosValid_ = false;
}

void WorkArea::dropOrders() {
    for (Order& o : orders_) {
        if (o.temporary()) {
            // The temporary folder goes with the instance at exit.
            static_cast<void>(os::removeFile(o.bagPath()));
            db().bagConditions().erase(o.bagPath());
        } else if (o.changed()) {
            // A bag that cannot be brought up to date must not be added again stale.
            try {
                o.write();
            } catch (const VardoError&) {
                // One that cannot be removed either is rebuilt before its next use.
                static_cast<void>(os::removeFile(o.bagPath()));
            }
        }
    }
    orders_.clear();
    controlling_ = 0;
    orderPosValid_ = false;
}

void WorkArea::orderListClear() {
    requireTable();
    flush();
    dropOrders();
}

void WorkArea::setFocus(int order) {
    requireTable();
    // Any number outside 0..orderCount() falls back to physical order: with 3 orders, setFocus(5)
    // gives 0.
    controlling_ = order >= 0 && order <= orderCount() ? order : 0;
    orderPosValid_ = false;
}

bool WorkArea::setFocus(std::string_view tag) {
    requireTable();
    std::string wanted = upper(trim(tag));
    for (size_t i = 0; i < orders_.size(); ++i) {
        if (upper(orders_[i].tag()) == wanted) {
            setFocus(static_cast<int>(i + 1));
            return true;
        }
    }
    return false;
}

const Order* WorkArea::orderAt(int n) const {
    // 0 means the controlling order, which yields nullptr while the area is in physical order.
    if (n == 0) n = controlling_;
    if (n < 1 || n > orderCount()) return nullptr;
    return &orders_[static_cast<size_t>(n - 1)];
}

std::string WorkArea::orderName(int n) const {
    const Order* o = orderAt(n);
    return o ? o->tag() : std::string();
}

std::string WorkArea::orderKey(int n) const {
    const Order* o = orderAt(n);
    return o ? o->keyText() : std::string();
}

std::string WorkArea::orderBag(int n) const {
    const Order* o = orderAt(n);
    return o ? o->bagPath() : std::string();
}

uint32_t WorkArea::keyCount() {
    requireTable();
    flush();
    if (Order* o = controlling()) return static_cast<uint32_t>(o->size());
    uint32_t live = 0;
    const uint32_t count = table_.recordCount();
    for (uint32_t r = 1; r <= count; ++r)
        if (table_.record(r, read_.data())[0] != '*') ++live;
    reload();
    return live;
}

uint32_t WorkArea::keyPosition() {
    requireTable();
    flush();
    if (eof_) return 0;
    if (Order* o = controlling()) {
        size_t pos = orderPosition();
        // The 1-based place counts only when the cached place really holds the current record;
        // otherwise it is 0.
        return pos < o->size() && o->recnoAt(pos) == recno_ ? static_cast<uint32_t>(pos + 1) : 0;
    }
    if (deleted()) return 0;
    uint32_t place = 0;
    // The physical place counts the live records up to the current one: with record 2 deleted,
    // record 4 is at place 3.
    for (uint32_t r = 1; r <= recno_; ++r)
        if (table_.record(r, read_.data())[0] != '*') ++place;
    reload();
    return place;
}

void WorkArea::goKeyPosition(uint32_t n) {
    startMove();
    if (Order* o = controlling()) {
        // Key places are 1-based; n-1 is the place in the order. A deleted or missing record there
        // lands on the end position.
        if (n >= 1 && n <= o->size() && loadAt(n - 1)) return;
    } else if (n >= 1) {
        uint32_t place = 0;
        for (uint32_t r = 1; r <= table_.knownCount(); ++r)
            if (load(r) && live() && ++place == n) return;
    }
    toEnd();
}

// --- locks --------------------------------------------------------------------------------

bool WorkArea::fileLock() {
    requireTable();
    return table_.lockFile();
}

bool WorkArea::recordLock() {
    requireTable();
    // At the end position this reports success without locking anything.
    return eof_ || table_.lockRecord(recno_);
}

void WorkArea::unlock() {
    requireTable();
    // A buffered change is written while the locks are still held.
    flush();
    table_.unlock();
}

// --- the engine ----------------------------------------------------------------------------

WorkArea& Engine::area(int n) {
    if (n < 1 || n > kMaxAreas)
        throw engineError(EG_BOUND, "Work area out of range", std::to_string(n));
    // The vector is indexed by area number and grows as needed, with slot 0 unused; an area object
    // is created on its first request.
    if (static_cast<size_t>(n) >= areas_.size()) areas_.resize(static_cast<size_t>(n) + 1);
    auto& slot = areas_[static_cast<size_t>(n)];
    if (!slot) slot = std::make_unique<WorkArea>(n);
    return *slot;
}

int Engine::firstFree() const {
    for (size_t n = 1; n <= kMaxAreas; ++n)
        if (n >= areas_.size() || !areas_[n] || !areas_[n]->used()) return static_cast<int>(n);
    throw engineError(EG_BOUND, "No free work area");
}

void Engine::select(int n) {
    // The comma expression calls area(n) to check the range and create the area, then selects n.
    current_ = n == 0 ? firstFree() : (area(n), n);
}

int Engine::areaOf(std::string_view alias) const {
    // Aliases are stored upper-cased by Engine::open, so the lookup upper-cases and trims the
    // wanted name.
    std::string wanted = upper(trim(alias));
    for (const auto& a : areas_)
        if (a && a->used() && a->alias() == wanted) return a->number();
    return 0;
}

bool Engine::select(std::string_view alias) {
    int n = areaOf(alias);
    if (n == 0) return false;
    current_ = n;
    return true;
}

void Engine::open(bool newArea, const std::string& path, const std::string& alias, bool shared,
                  bool readOnly) {
    setNetErr(false);
    if (newArea) select(0);
    WorkArea& a = current();
    // Closing before the alias check lets a table be reopened in its own area under the same
    // alias.
    a.close();
    std::string file = tableFile(path, "DBF");
    std::string name = upper(trim(alias.empty() ? baseName(file) : alias));
    if (areaOf(name) != 0) throw engineError(EG_ARG, "Alias already in use", name);
    try {
        a.open(file, name, shared, readOnly);
    } catch (const VardoError& e) {
        // Another user holding the table is the one failure the caller can
        // wait out: the handler sets the network-error flag and lets it go on.
        if (e.genCode != EG_OPEN || e.osCode != os::SharingViolation) throw;
        raiseWithDefault(e);
    }
}

void Engine::closeAll() {
    std::exception_ptr failure;
    for (auto& a : areas_) {
        if (!a) continue;
        try {
            a->close();
        } catch (...) {
            // Every area is closed even after a failure; the first failure is rethrown once area 1
            // is current again.
            if (!failure) failure = std::current_exception();
        }
    }
    current_ = 1;
    if (failure) std::rethrow_exception(failure);
}

void Engine::create(const std::string& path, const Schema& fields) {
    DbfFile::create(tableFile(path, "DBF"), fields);
}

Engine& db() {
    // The engine lives in the run state, so every caller of db() shares the same areas and bag
    // conditions.
    return runState().part<Engine>();
}

} // namespace vardo
