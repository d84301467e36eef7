// Damaged tables are refused with the corrupt-file message, never read wrongly.

#include "common/error.h"
#include "common/format.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "store_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

// The libFuzzer entry point, called directly by the corpus test at the end of this file, where it
// must return 0 for every seed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace vardo::test {
namespace {

class CorruptTable : public StoreTest {};

TEST_F(CorruptTable, EveryDamageGivesTheCorruptFileMessage) {
    // The good table has a 674-byte header and 490-byte records, as the damage offsets below
    // assume, so its two records occupy bytes 674 to 1653 and the end-of-file byte is byte 1654.
    DBGEN("GOOD", customerSchema());
    DBOPEN(true, "GOOD", "", false, false);
    DBAPP();
    // The put lands on the first record and the second DBAPP adds a blank one, giving two records
    // for the damages to cut into.
    db().current().put("RAGSOC", std::string("ROSSI"));
    DBAPP();
    DBCLOSE();
    const std::string good = readFileBytes(folder / "GOOD.DBF");
    // Descriptors are 32 bytes each and begin right after the 32-byte header; within one, byte 0
    // starts the name, 11 holds the type and 16 the width, as rawTable writes them.
    const size_t firstDescriptor = 32, secondDescriptor = 64;

    struct Case {
        const char* damage;
        std::function<void(std::string&)> apply;
    };
    // Each case breaks one rule of the layout; for example, "more records counted than stored"
    // sets the count at offset 4 to 3 while two records follow, and "a last record without its
    // deletion flag" zeroes byte 674 + 490 = 1164, the first byte of the second record.
    const Case cases[] = {
        {"shorter than a header", [](std::string& b) { b.resize(20); }},
        {"truncated in the records", [](std::string& b) { b.resize(b.size() - 100); }},
        {"more records counted than stored", [](std::string& b) { writeU32(b, 4, 3); }},
        {"header length beyond the file",
         [](std::string& b) { writeU16(b, 8, static_cast<unsigned>(b.size() + 1)); }},
        {"header length below one field", [](std::string& b) { writeU16(b, 8, 40); }},
        {"record length not the fields' sum", [](std::string& b) { writeU16(b, 10, 491); }},
        {"no fields", [&](std::string& b) { b[firstDescriptor] = 13; }},
        {"a field of no width", [&](std::string& b) { b[secondDescriptor + 16] = 0; }},
        {"a type that is no type", [&](std::string& b) { b[secondDescriptor + 11] = '?'; }},
        {"a field without a name", [&](std::string& b) { b[secondDescriptor] = 0; }},
        {"header length one short", [](std::string& b) { writeU16(b, 8, readU16(b, 8) - 1); }},
        {"header length one long", [](std::string& b) { writeU16(b, 8, readU16(b, 8) + 1); }},
        {"header length past a one-byte terminator",
         [](std::string& b) { b[readU16(b, 8) - 1] = ' '; }},
        {"no terminator", [](std::string& b) { b[readU16(b, 8) - 2] = 0; }},
        {"fewer records counted than stored, no end byte",
         [](std::string& b) {
             // Count 1 with two records stored and the end byte removed: the uncounted record is
             // not followed by the end-of-file byte, so this is not the cut-short append that the
             // flipped-bit test accepts, and it must be refused.
             writeU32(b, 4, 1);
             b.pop_back();
         }},
        {"two records fewer counted than stored", [](std::string& b) { writeU32(b, 4, 0); }},
        {"bytes after the end-of-file byte",
         [](std::string& b) { b += std::string(491, ' '); }},
        {"something else in place of the end-of-file byte", [](std::string& b) { b.back() = ' '; }},
        {"a first record without its deletion flag", [](std::string& b) { b[674] = 'X'; }},
        {"a last record without its deletion flag", [](std::string& b) { b[674 + 490] = 0; }},
    };
    const std::string path = folder / "BAD.DBF";
    // Each case starts from a fresh copy of the good bytes, so damages never combine.
    for (const Case& c : cases) {
        std::string bytes = good;
        c.apply(bytes);
        writeFileBytes(path, bytes);
        // The expected corrupt-file text is set up before the open, because the open is what
        // reports it.
        user.expectMessage("Il file " + path + " risulta corrotto.");
        // guarded yields false when the open fails; the case's name is printed with any failing
        // expectation.
        EXPECT_FALSE(guarded([&] { DBOPEN(true, path, "", false, false); })) << c.damage;
        // A refused table must not leave the current work area in use.
        EXPECT_FALSE(db().current().used()) << c.damage;
        // Refusing must not repair or rewrite the damaged file.
        EXPECT_EQ(readFileBytes(path), bytes) << "a damaged table is left as it is";
        // Ends this case's scripted exchange before the next case sets up its own message.
        user.finish();
    }
}

// In the messages, names are upper-cased and given the .DBF extension, so "missing" appears as
// MISSING.DBF and "dir" as DIR.DBF.
TEST_F(CorruptTable, OpenAndCreateFailuresGiveTheirMessages) {
    // A directory named like a table, so opening "dir" finds something there but cannot use it as
    // a file.
    std::filesystem::create_directory(folder / "DIR.DBF");
    struct Case {
        std::function<void()> step;
        std::string message;
    };
    const Case cases[] = {
        {[&] { DBOPEN(true, folder / "missing", "", false, false); },
         "Impossibile aprire il file " + folder / "MISSING.DBF" + "."},
        {[&] { DBOPEN(true, folder / "nofolder/T", "", false, false); },
         "Percorso " + folder / "nofolder/T.DBF" + " non trovato."},
        {[&] { DBOPEN(true, folder / "dir", "", false, false); },
         "Impossibile accedere al file " + folder / "DIR.DBF" + "."},
        {[&] { DBGEN(folder / "nofolder/T", netSchema()); }, "Disco non pronto."},
        {[&] { DBGEN(folder / "T", netSchema(), uint64_t(1) << 62); },
         "Spazio sul disco insufficiente."},
    };
    for (const Case& c : cases) {
        user.expectMessage(c.message);
        EXPECT_FALSE(guarded(c.step)) << c.message;
        user.finish();
    }
    // The create that asked for 2^62 bytes leaves no T.DBF behind.
    EXPECT_FALSE(os::exists(folder / "T.DBF"));
}

// The count and every record's bytes as a reader sees them; nothing when the
// table is refused.
std::optional<std::string> recordsOf(const std::string& path) {
    std::optional<std::string> seen;
    try {
        db().open(true, path, "SEEN", false, true);
        WorkArea& a = db().current();
        // One deletion-flag byte plus every field width; fields of width 5 and 6 give 12.
        size_t length = 1;
        for (const FieldDesc& f : a.structure()) length += static_cast<size_t>(f.width);
        // The reading starts with the header's count, so a table read with another count compares
        // unequal even when its records match.
        seen = std::to_string(a.recordCount());
        for (uint32_t r = 1; r <= a.recordCount(); ++r) {
            a.goTo(r);
            *seen += '|' + std::string(a.record().bytes(), length);
        }
    } catch (const VardoError& e) {
        // Only the corrupt-table subcode counts as a proper refusal; any other VardoError fails
        // the expectation but still yields nothing.
        EXPECT_EQ(e.subCode, ES_CORRUPT_TABLE) << ERRORMESSAGE(e);
        seen.reset();
    }
    // Runs after both outcomes, so the next call can open the same path again.
    db().closeAll();
    return seen;
}

// What other programs write, and what an append cut short leaves, reads as
// the same records.
TEST_F(CorruptTable, EveryHeaderOthersWriteReadsTheSameRecords) {
    // Record length is 1 + 5 + 6 = 12 and, with the default two-byte terminator, the header is 32
    // * 3 + 2 = 98 bytes; each record string begins with its deletion flag, a space for live and
    // '*' for deleted.
    const std::vector<RawField> fields = {{"NOME", 'C', 5}, {"IMPORTO", 'N', 6, 2}};
    const std::vector<std::string> records = {" ROSSI 12.50", "*GONE   1.00", " VERDI  3.00"};
    const std::string path = folder / "T.DBF";
    writeFileBytes(path, rawTable(fields, records));
    // The plain rawTable file gives the reference reading that every other layout must match.
    const std::optional<std::string> expected = recordsOf(path);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*expected, "3| ROSSI 12.50|*GONE   1.00| VERDI  3.00");

    const size_t recordLength = 12;
    struct Case {
        const char* table;
        std::function<std::string()> bytes;
    };
    // In the cut-append cases, "before its first byte" leaves the old end byte where a fourth
    // record's flag would be, followed by 11 bytes and a new end byte, and "before its record"
    // leaves only five loose bytes after the end byte.
    const Case cases[] = {
        {"two-byte terminator", [&] { return rawTable(fields, records); }},
        {"one-byte terminator", [&] { return rawTable(fields, records, {.terminatorBytes = 1}); }},
        {"back-link block after the terminator",
         [&] {
             // The one-byte terminator ends the header at 97; 263 zero bytes are inserted there
             // and the header length raised to 360, so the records start after the block.
             std::string b = rawTable(fields, records, {.terminatorBytes = 1});
             b.insert(97, std::string(263, '\0'));
             writeU16(b, 8, 97 + 263);
             return b;
         }},
        {"no end-of-file byte",
         [&] {
             std::string b = rawTable(fields, records);
             b.pop_back();
             return b;
         }},
        {"another version and code page",
         [&] { return rawTable(fields, records, {.version = 0x83, .codePage = 0x57}); }},
        {"an append cut before its record",
         [&] { return rawTable(fields, records) + std::string(5, ' '); }},
        {"an append cut before its first byte",
         [&] { return rawTable(fields, records) + std::string(recordLength - 1, 'x') + "\x1A"; }},
        {"an append cut before the header counts it",
         [&] {
             // The end byte becomes a live deletion flag, so eleven more bytes complete a fourth
             // 12-byte record followed by a new end byte while the header still counts three.
             std::string b = rawTable(fields, records);
             b.back() = ' ';
             return b + std::string(recordLength - 1, 'x') + "\x1A";
         }},
    };
    // Every layout must give the reference reading, count included.
    for (const Case& c : cases) {
        writeFileBytes(path, c.bytes());
        EXPECT_EQ(recordsOf(path), expected) << c.table;
    }
}

// Every bit of the header flipped in turn: the table reads its records as
// they are, or is refused; never shifted, never more. A count one short of
// the records, the last one followed by the end-of-file byte, is what an
// append cut short before the header counted its record leaves: it reads as
// the table before that append.
TEST_F(CorruptTable, NoFlippedHeaderBitReadsOtherRecords) {
    // Three records with the second deleted, so a flip that shifts records or moves the deletion
    // mark changes the reading.
    DBGEN("GOOD", customerSchema());
    DBOPEN(true, "GOOD", "", false, false);
    for (const char* name : {"ROSSI", "VERDI", "BIANCHI"}) {
        DBAPP();
        db().current().put("RAGSOC", std::string(name));
        db().current().put("MODPAG", std::string("MP05"));
    }
    db().current().goTo(2);
    db().current().markDeleted();
    DBCLOSE();
    const std::string good = readFileBytes(folder / "GOOD.DBF");
    const std::optional<std::string> expected = recordsOf(folder / "GOOD.DBF");
    ASSERT_TRUE(expected);
    const std::string path = folder / "BAD.DBF";
    std::string beforeLastAppend = good;
    // Count 3 becomes 2 while the third record and the end byte stay: the layout an append cut
    // short before the header counted it leaves.
    writeU32(beforeLastAppend, 4, 2);
    writeFileBytes(path, beforeLastAppend);
    const std::optional<std::string> uncounted = recordsOf(path);
    // The expected reading drops the last record and its separator and replaces the leading count,
    // so "3|A|B|C" becomes "2|A|B"; replace(0, 1, ...) relies on the count having one digit.
    ASSERT_EQ(uncounted, expected->substr(0, expected->rfind('|')).replace(0, 1, "2"));
    int refused = 0;
    // BAD.DBF starts as the good file; each iteration changes one byte in place and restores it.
    writeFileBytes(path, good);
    // Every header byte, 674 for this schema, times eight bits.
    for (size_t at = 0; at < readU16(good, 8); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = good;
            // XOR flips one bit; flipping bit 0 of byte 4 turns count 3 into 2, which is exactly
            // beforeLastAppend.
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            // In place, and back afterwards: far quicker than a new file each time.
            auto put = [&](char c) {
                os::File file;
                // A failed ASSERT only returns from this lambda, so the reading below still runs.
                ASSERT_EQ(file.open(path, os::File::Access::ReadWrite, os::File::Share::None), os::Ok);
                ASSERT_EQ(file.writeAt(at, &c, 1), os::Ok);
            };
            put(bytes[at]);
            const std::optional<std::string> seen = recordsOf(path);
            if (!seen) ++refused;
            // Besides the reference reading or a refusal, the uncounted reading is allowed only
            // when the flip produced the cut-append layout byte for byte.
            EXPECT_TRUE(!seen || seen == expected || (bytes == beforeLastAppend && seen == uncounted))
                << "byte " << at << " bit " << bit;
            // Reading the flipped file must leave its bytes as written.
            EXPECT_EQ(readFileBytes(path), bytes) << "reading writes nothing";
            // Restores the byte so the next flip starts from the good file.
            put(good[at]);
        }
    }
    // A reader that accepted every flip would fail here.
    EXPECT_GT(refused, 0);
}

// The fuzz target's seed corpus, run through the same entry point.
TEST_F(CorruptTable, TheFuzzCorpusIsReadOrRefused) {
    // Counted so that an empty corpus folder fails instead of passing with no input.
    size_t seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(VARDO_SOURCE_DIR "/tests/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each seed is fed whole to the fuzz target, which must return 0.
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

} // namespace
} // namespace vardo::test
