/*
 * Keeps an order's entries as fixed-width keys packed end to end in one string, with the record
 * numbers in a parallel vector, both sorted by key and then by record number. A full build gathers
 * entries with OrderEntries and passes them to assign, which sorts them. Later changes go through
 * insert and erase, which, like find, placeOf and findPrefix, locate an entry with the binary
 * search in lowerBound. Each change sets the changed flag, which write clears after saving the bag
 * file that read loads and checks.
 */
#include "store/index.h"

#include "common/error.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace vardo {

namespace {

constexpr char kMagic[8] = {'V', 'A', 'R', 'D', 'O', 'N', 'T', 'X'};
constexpr char kVersion = 1;

// Writes the low byte first and keeps only the low 16 bits of v.
void putU16(std::string& out, size_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// Reads the fields of a bag file in order; any read past the end marks it bad.
class BagReader {
public:
    explicit BagReader(const std::string& data) : d_(data) {}
    bool ok() const { return ok_; }
    std::string_view bytes(size_t n) {
        // at_ never passes the end, so the subtraction cannot wrap; after one failed read, every
        // later read fails and returns an empty view.
        if (!ok_ || d_.size() - at_ < n) {
            ok_ = false;
            return {};
        }
        std::string_view v(d_.data() + at_, n);
        at_ += n;
        return v;
    }
    uint32_t u8() {
        auto b = bytes(1);
        return ok_ ? static_cast<unsigned char>(b[0]) : 0;
    }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    bool atEnd() const { return at_ == d_.size(); }

private:
    const std::string& d_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

Order::Order(std::string tag, std::string keyText, KeyFunction keyFunction,
             OrderCondition condition, bool unique, const Schema& fields)
    : tag_(std::move(tag)), keyText_(std::move(keyText)), key_(KeyExpr::compile(keyText_, fields)),
      condition_(std::move(condition)), unique_(unique) {
    // A compiled key fixes type and width here; a key function leaves keyLength_ at 0 until keyOf
    // sees its first value.
    if (key_) {
        keyType_ = key_->type();
        keyLength_ = key_->keyLength();
    } else if (keyFunction) {
        keyFunction_ = std::move(keyFunction);
    } else {
        throw badExpressionError(keyText_);
    }
    // A condition function takes the place of its text, so the text is compiled only when there is
    // no function, and it must give a logical.
    if (!condition_.function && !condition_.text.empty()) {
        conditionExpr_ = KeyExpr::compile(condition_.text, fields);
        if (!conditionExpr_ || conditionExpr_->type() != 'L') throw badExpressionError(condition_.text);
    }
}

void Order::keyOf(const Record& record, std::string& out) {
    if (key_) {
        key_->key(record.bytes(), record.recno(), out);
        return;
    }
    Value v = keyFunction_(record);
    if (keyLength_ == 0) {
        // A key given only as a function takes its kind and width from its first value.
        keyType_ = valueType(v);
        // For example, a first value "AB" gives a character key of width 2, a logical gives width
        // 1, and any other kind gives 8; text is cut at kMaxKeyLength, and an empty first text
        // still gets width 1.
        keyLength_ = keyType_ == 'C'   ? std::min(asText(v).size(), kMaxKeyLength)
                     : keyType_ == 'L' ? 1
                                       : 8;
        if (keyLength_ == 0) keyLength_ = 1;
    }
    KeyExpr::keyOfValue(v, keyType_, keyLength_, out);
}

bool Order::accepts(const Record& record) const {
    if (condition_.function) return condition_.function(record);
    return !conditionExpr_ || conditionExpr_->test(record.bytes(), record.recno());
}

size_t Order::lowerBound(std::string_view key, uint32_t recno) const {
    size_t lo = 0, hi = size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        // The mid entry goes left of the target when its key is smaller or, with an equal key, its
        // record number is smaller; the loop ends at the first entry not below (key, recno).
        int c = keyAt(mid).compare(key);
        if (c < 0 || (c == 0 && recnos_[mid] < recno))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

size_t Order::findPrefix(std::string_view prefix) const {
    // Record number 0 puts the search before every entry with an equal key, and a full key that
    // begins with the prefix compares above the shorter prefix, so the first entry at or above the
    // prefix is the only candidate.
    size_t pos = lowerBound(prefix, 0);
    if (pos < size() && keyAt(pos).substr(0, prefix.size()) == prefix) return pos;
    return size();
}

std::optional<size_t> Order::find(std::string_view key, uint32_t recno) const {
    size_t pos = lowerBound(key, recno);
    // Both the key and the record number must match; otherwise pos is only where the entry would
    // go.
    if (pos < size() && recnos_[pos] == recno && keyAt(pos) == key) return pos;
    return std::nullopt;
}

void Order::assign(std::string keys, std::vector<uint32_t> recnos) {
    std::vector<uint32_t> perm(recnos.size());
    std::iota(perm.begin(), perm.end(), 0u);
    const size_t len = keyLength_;
    // stable_sort keeps equal keys in their arrival order, which is physical order. For example,
    // keys A, B, A for records 1, 2, 3 give (A,1), (A,3), (B,2).
    std::stable_sort(perm.begin(), perm.end(), [&](uint32_t x, uint32_t y) {
        return std::memcmp(keys.data() + x * len, keys.data() + y * len, len) < 0;
    });
    keys_.clear();
    keys_.reserve(keys.size());
    recnos_.clear();
    recnos_.reserve(recnos.size());
    for (uint32_t p : perm) {
        std::string_view k(keys.data() + p * len, len);
        // A unique order keeps only the first entry of each key, so the example above gives (A,1),
        // (B,2).
        if (unique_ && !recnos_.empty() && keyAt(recnos_.size() - 1) == k) continue;
        keys_.append(k);
        recnos_.push_back(recnos[p]);
    }
    changed_ = true;
}

OrderEntries::OrderEntries(Order& order, size_t expected) : order_(order) {
    keys_.reserve(expected * order.keyLength());
    recnos_.reserve(expected);
}

bool OrderEntries::add(const Record& record) {
    if (record.deleted() || !order_.accepts(record)) return false;
    order_.keyOf(record, key_);
    keys_ += key_;
    recnos_.push_back(record.recno());
    return true;
}

void OrderEntries::assignToOrder() {
    order_.assign(std::move(keys_), std::move(recnos_));
}

size_t Order::placeOf(const Record& record) {
    std::string key;
    keyOf(record, key);
    return lowerBound(key, record.recno());
}

std::optional<size_t> Order::entryOf(const Record& record) {
    std::string key;
    keyOf(record, key);
    if (auto pos = find(key, record.recno())) return pos;
    // A compiled key reads only the record, so a miss means there is no entry; only a key function
    // needs the linear search by record number below.
    if (key_) return std::nullopt;
    // A key function may read more than the record (another table, a
    // setting) and give another key today than when the entry was made.
    auto it = std::find(recnos_.begin(), recnos_.end(), record.recno());
    if (it == recnos_.end()) return std::nullopt;
    return static_cast<size_t>(it - recnos_.begin());
}

void Order::erase(size_t pos) {
    keys_.erase(pos * keyLength_, keyLength_);
    recnos_.erase(recnos_.begin() + static_cast<std::ptrdiff_t>(pos));
    changed_ = true;
}

void Order::insert(const std::string& key, uint32_t recno) {
    if (unique_) {
        // Record number 0 finds the first entry with this key, so any entry that already has it
        // blocks the insert.
        size_t first = lowerBound(key, 0);
        if (first < size() && keyAt(first) == key) return;
    }
    size_t pos = lowerBound(key, recno);
    keys_.insert(pos * keyLength_, key);
    recnos_.insert(recnos_.begin() + static_cast<std::ptrdiff_t>(pos), recno);
    changed_ = true;
}

void Order::write() {
    // The layout is magic, version, key type, unique flag, four 16-bit lengths (key width, tag,
    // key text, condition text), a 32-bit count, the three texts, the packed keys, then the record
    // numbers.
    std::string out(kMagic, sizeof kMagic);
    out += kVersion;
    out += keyType_;
    out += static_cast<char>(unique_ ? 1 : 0);
    putU16(out, keyLength_);
    putU16(out, tag_.size());
    putU16(out, keyText_.size());
    putU16(out, condition_.text.size());
    putU32(out, static_cast<uint32_t>(recnos_.size()));
    out += tag_;
    out += keyText_;
    out += condition_.text;
    out += keys_;
    for (uint32_t r : recnos_) putU32(out, r);

    os::File file;
    // A failed create or write throws before changed_ is cleared, so the order stays marked as
    // changed.
    if (int err = file.create(bagPath_, os::File::Share::None))
        throw fileError(EG_CREATE, err, bagPath_);
    if (int err = file.writeAt(0, out.data(), out.size())) throw fileError(EG_WRITE, err, bagPath_);
    changed_ = false;
}

Order Order::read(const std::string& path, const Schema& fields,
                  RecordFilter conditionFunction) {
    std::string data;
    if (int err = os::readFile(path, data)) throw fileError(EG_OPEN, err, path);
    BagReader in(data);
    if (in.bytes(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic) ||
        in.u8() != static_cast<uint32_t>(kVersion))
        raiseCorrupt(path);
    char keyType = static_cast<char>(in.u8());
    bool unique = in.u8() != 0;
    size_t keyLength = in.u16();
    size_t tagLength = in.u16(), keyTextLength = in.u16(), conditionLength = in.u16();
    uint32_t count = in.u32();
    std::string tag(in.bytes(tagLength));
    std::string keyText(in.bytes(keyTextLength));
    std::string condition(in.bytes(conditionLength));
    // Each entry takes keyLength + 4 bytes, so a count larger than the file could hold is rejected
    // before the key bytes and the record vector are taken.
    if (!in.ok() || count > data.size() / (keyLength + 4 ? keyLength + 4 : 1)) raiseCorrupt(path);
    std::string keys(in.bytes(count * keyLength));
    std::vector<uint32_t> recnos(count);
    for (auto& r : recnos) r = in.u32();
    if (!in.ok() || !in.atEnd()) raiseCorrupt(path);

    // The key and condition are compiled again from their texts. The constructor throws when the
    // key text does not compile, and the compiled type and width must equal the stored ones.
    Order order(tag, keyText, {}, {condition, std::move(conditionFunction)}, unique, fields);
    if (order.keyType_ != keyType || order.keyLength_ != keyLength) raiseCorrupt(path);
    order.keys_ = std::move(keys);
    order.recnos_ = std::move(recnos);
    // Each entry must be strictly above the one before it, by key and then by record number; a
    // repeated pair or an unsorted file is corrupt.
    for (size_t i = 1; i < order.size(); ++i) {
        int c = order.keyAt(i - 1).compare(order.keyAt(i));
        if (c > 0 || (c == 0 && order.recnos_[i - 1] >= order.recnos_[i])) raiseCorrupt(path);
    }
    order.bagPath_ = path;
    return order;
}

} // namespace vardo
