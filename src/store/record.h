#pragma once
// A record as an index key, a view's filter or a row's formatter judges it:
// its bytes and number, read through the fields of the work area it belongs
// to. Keys and filters get the record they judge, never "the current record",
// so the engine can hand them any record it reads without moving.

#include "common/date.h"
#include "common/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vardo {

class WorkArea;

class Record {
public:
    Record(const WorkArea& area, const char* bytes, uint32_t recno)
        : area_(&area), bytes_(bytes), recno_(recno) {}

    uint32_t recno() const { return recno_; }
    bool deleted() const { return bytes_[0] == '*'; }
    // The record as stored: the deletion flag, then the fields.
    const char* bytes() const { return bytes_; }
    const WorkArea& area() const { return *area_; }

    // By 1-based field position or by name (any case); an unknown field is
    // the program error the work area raises.
    Value get(int pos) const;
    Value get(std::string_view name) const;
    // The field's bytes as stored, without decoding them (no copy is made).
    std::string_view stored(int pos) const;
    // A numeric field's number as get(pos) gives it (0 for a field of
    // another kind), decoded straight from the bytes, for passes that read
    // many numbers of many records.
    double number(int pos) const;
    std::string text(std::string_view name) const { return asText(get(name)); }
    double number(std::string_view name) const { return asNumber(get(name)); }
    Date date(std::string_view name) const { return asDate(get(name)); }
    bool logical(std::string_view name) const { return asBool(get(name)); }

private:
    const WorkArea* area_;
    const char* bytes_;
    uint32_t recno_;
};

// An index key computed in code, for keys the key language cannot write.
using KeyFunction = std::function<Value(const Record&)>;
// Whether a record belongs to an index or a view.
using RecordFilter = std::function<bool(const Record&)>;
// Field values by name, for a record written in one piece.
using FieldValues = std::vector<std::pair<std::string, Value>>;

} // namespace vardo
