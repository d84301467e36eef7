// Fuzz target for the table reader: any bytes as a table file must either open
// and read (every record, every field, an order over the first field) or be
// refused with the table layer's own error; never crash, hang or read wrongly
// (a record read from anywhere but where the header terminator puts it stops
// the run).

#include "common/error.h"
#include "platform/os.h"
#include "store/engine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A table that opens must read its records where its header terminator puts
// them: right after it, after the zero byte that may follow it, or after the
// 263-byte back-link block. Anything else is a table read shifted.
void checkNotShifted(vardo::WorkArea& a, std::string_view input) {
    size_t length = 1;
    for (const vardo::FieldDesc& f : a.structure()) length += static_cast<size_t>(f.width);
    const size_t terminator = 32 * (a.fieldCount() + 1);
    if (terminator >= input.size() || input[terminator] != 13) __builtin_trap();
    auto stored = [&](size_t at) {
        return at <= input.size() ? input.substr(at, length) : std::string_view();
    };
    std::optional<size_t> start;
    for (uint32_t r = 1; r <= a.recordCount(); ++r) {
        a.goTo(r);
        const std::string_view bytes(a.record().bytes(), length);
        if (!start) {
            for (size_t after : {size_t(1), size_t(2), size_t(264)})
                if (stored(terminator + after) == bytes) start = terminator + after;
            if (!start) __builtin_trap();
        }
        if (stored(*start + (r - 1) * length) != bytes) __builtin_trap();
    }
}

void readEverything(bool shared, std::string_view input) {
    using namespace vardo;
    static const std::string path =
        os::tempDirectory() + "/VARDO-FUZZ-" + std::to_string(getpid()) + ".DBF";
    db().open(true, path, "FUZZ", shared, true);
    WorkArea& a = db().current();
    if (!a.used()) return;
    checkNotShifted(a, input);
    auto readAll = [&a] {
        for (a.goTop(); !a.eof(); a.skip(1))
            for (int pos = 1; pos <= static_cast<int>(a.fieldCount()); ++pos) a.get(pos);
    };
    readAll();
    a.setOrderCondition({"!DELETED()", {}, false, true});
    a.createOrder({}, "FUZZ", a.field(1).name, {}, false);
    readAll();
    a.goBottom();
    a.skip(-1);
    a.keyPosition();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vardo;
    const std::string path =
        os::tempDirectory() + "/VARDO-FUZZ-" + std::to_string(getpid()) + ".DBF";
    {
        os::File file;
        if (file.create(path, os::File::Share::None) || file.writeAt(0, data, size)) return 0;
    }
    for (bool shared : {false, true}) {
        try {
            readEverything(shared, {reinterpret_cast<const char*>(data), size});
        } catch (const VardoError&) {
            // Refused as damaged (or a key the language does not know): what it should do.
        }
        db().closeAll();
    }
    static_cast<void>(os::removeFile(path)); // the next input replaces it
    return 0;
}
