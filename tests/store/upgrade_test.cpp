// The automatic upgrade of old tables, their data carried over.

#include "common/error.h"
#include "common/format.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/upgrade.h"
#include "store/utilities.h"
#include "store_support.h"

#include <algorithm>
#include <sys/mount.h>

namespace vardo::test {
namespace {

using Row = std::vector<std::pair<std::string, Value>>;

// Fixtures for the upgrade tests: tables built through the engine itself, plus the wait-box logs
// and the message that the scripted user must see.
class Upgrade : public StoreTest {
protected:
    // A table in `schema` holding the rows; the rows marked are deleted.
    void makeTable(const std::string& path, const Schema& schema, const std::vector<Row>& rows,
                   const std::vector<bool>& deleted = {}) {
        // The table is opened not shared, under alias MAKE, and closed at the end, so the upgrade
        // finds it free.
        DBGEN(path, schema);
        DBOPEN(true, path, "MAKE", false, false);
        // Each row becomes one appended record, put field by field. `deleted[i]` marks row i, and
        // rows past the end of `deleted` stay live.
        for (size_t i = 0; i < rows.size(); ++i) {
            DBAPP();
            for (const auto& [name, value] : rows[i]) db().current().put(name, value);
            if (i < deleted.size() && deleted[i]) db().current().markDeleted();
        }
        DBCLOSE();
    }
    WorkArea& open(const std::string& path) {
        DBOPEN(true, path, "CHECK", false, true);
        return db().current();
    }
    // Drops every field with one of these names; a name that is not in the schema changes nothing.
    static Schema without(Schema s, std::initializer_list<const char*> names) {
        for (const char* n : names)
            std::erase_if(s, [n](const FieldDesc& f) { return f.name == n; });
        return s;
    }
    // Replaces the whole descriptor of each field with this name, its name included, and keeps its
    // place in the order.
    static void change(Schema& s, const char* name, FieldDesc to) {
        for (auto& f : s)
            if (f.name == name) f = to;
    }
    // The log of a run that only checks: the wait box opened with its title and text, then closed.
    const std::vector<std::string> checkedOnly = {"open Attendere: Verifica archivi in corso...",
                                                  "close"};
    // A run that rebuilds a table also sets the wait box's text in between.
    const std::vector<std::string> upgraded = {"open Attendere: Verifica archivi in corso...",
                                               "text: Aggiornamento archivi in corso...", "close"};
    // The message after a rebuild, which names the copy of the original.
    void expectKept(const std::string& table, const std::string& copy) {
        // The ";" becomes a line break when ScriptedUser puts the text into the program's form.
        // The message must be queued before the upgrade that shows it, because the script is
        // matched in order.
        user.expectMessage("Il file " + table + " è stato aggiornato.;L'originale è conservato in " +
                           copy + ".");
    }
};

TEST_F(Upgrade, AFirstStartCreatesTheCustomerArchive) {
    // With no customer table the upgrade makes one. Its 675 bytes are the customer schema's
    // 674-byte header plus the end byte, with no records.
    AGGIORNADATABASE();
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.DBF").size(), 675u);
    EXPECT_EQ(user.waitLog, upgraded);
}

TEST_F(Upgrade, AnOldCustomerArchiveGetsTheNewFieldsBlank) {
    // The old customer table lacks three of today's fields, and of its three rows the second is
    // deleted.
    const Schema old = without(customerSchema(), {"CODICESDI", "PEC", "MODPAG"});
    makeTable("CLIENTI", old,
              {{{"RAGSOC", std::string("Rossi Mario")},
                {"PIVA", std::string("01234567890")},
                {"RITACC", std::string("\xFB")}},
               {{"RAGSOC", std::string("Gone")}},
               {{"RAGSOC", std::string("Bianchi")}, {"LOCALITA", std::string("Roma")}}},
              {false, true, false});
    // Kept byte for byte, to compare with the copy the rebuild leaves behind.
    const std::string original = readFileBytes(folder / "CLIENTI.DBF");
    expectKept("CLIENTI.DBF", folder / "CLIENTI.1.DBF");
    AGGIORNADATABASE();
    EXPECT_EQ(user.waitLog, upgraded);
    // The rebuild goes through TEMPDBF_.DBF, which must be gone once the table has been replaced.
    EXPECT_FALSE(os::exists(folder / "TEMPDBF_.DBF"));
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.1.DBF"), original);

    WorkArea& a = open("CLIENTI");
    EXPECT_EQ(a.structure(), customerSchema());
    ASSERT_EQ(a.recordCount(), 2u) << "the deleted customer is not carried over";
    EXPECT_EQ(trimRight(a.text("RAGSOC")), "Rossi Mario");
    EXPECT_EQ(a.text("PIVA"), "01234567890");
    // A single non-ASCII byte is carried over unchanged.
    EXPECT_EQ(a.text("RITACC"), "\xFB");
    // The fields the old table lacked read blank: all spaces, empty once trimmed.
    for (const char* added : {"CODICESDI", "PEC", "MODPAG"})
        EXPECT_EQ(trimRight(a.text(added)), "");
    a.skip(1);
    EXPECT_EQ(trimRight(a.text("RAGSOC")), "Bianchi");
    EXPECT_EQ(trimRight(a.text("LOCALITA")), "Roma");
}

// The old invoice layout differs in each way a rebuild must handle. DESCR1 and XML are missing,
// some fields have another width or type, and NOTE is a field the new schema no longer has.
TEST_F(Upgrade, AnOldInvoiceTableIsConvertedFieldByField) {
    Schema old = without(invoiceSchema(), {"DESCR1"});
    change(old, "DESCR10", {"DESCR10", 'C', 65});
    change(old, "IMPOR01", {"IMPOR01", 'C', 12});
    change(old, "IMPOR02", {"IMPOR02", 'C', 12});
    change(old, "IMPOR03", {"IMPOR03", 'C', 12});
    change(old, "DATA", {"DATA", 'C', 10});
    change(old, "CEE", {"CEE", 'C', 3});
    change(old, "ALIQIVA", {"ALIQIVA", 'C', 2});
    old = without(old, {"XML"});
    old.push_back({"NOTE", 'C', 10});
    // The remark fills all 65 places of the old DESCR10, so the checks below see it whole, padded
    // and cut.
    const std::string remark(65, 'r');
    makeTable(folder / "FATTURE", old,
              {{{"NUMERO", 7.0},
                {"DESCR10", remark},
                {"IMPOR01", std::string("1.234,50")},
                {"IMPOR02", std::string("a pagarsi")},
                {"IMPOR03", std::string("12345678,00")},
                {"DATA", std::string("05/03/2024")},
                {"CEE", std::string(".T.")},
                {"ALIQIVA", std::string("22")},
                {"NOTE", std::string("dropped")}},
               {{"NUMERO", 8.0}}},
              {false, true});
    expectKept(folder / "FATTURE.DBF", folder / "FATTURE.1.DBF");
    // Given a path, the upgrade handles that one table; it returns true here, where the table is
    // rebuilt.
    EXPECT_TRUE(AGGIORNADATABASE(folder / "FATTURE"));

    WorkArea& a = open(folder / "FATTURE");
    EXPECT_EQ(a.structure(), invoiceSchema());
    ASSERT_EQ(a.recordCount(), 1u);
    EXPECT_EQ(a.number("NUMERO"), 7);
    // DESCR10 grows to 110 places, with the old 65 characters padded with spaces. DESCR1, absent
    // from the old table, gets the first 35 characters of that text.
    EXPECT_EQ(a.text("DESCR10"), padRight(remark, 110));
    EXPECT_EQ(a.text("DESCR1"), remark.substr(0, 35))
        << "DESCR10 is the first old name beginning DESCR1";
    // Text amounts are read as Italian numbers, so "1.234,50" becomes 1234.5, and text that is no
    // number gives 0.
    EXPECT_EQ(a.number("IMPOR01"), 1234.5);
    EXPECT_EQ(a.number("IMPOR02"), 0);
    EXPECT_EQ(a.number("IMPOR03"), 0) << "12345678.00 does not fit 9 places";
    // "05/03/2024" is read day first.
    EXPECT_EQ(a.date("DATA"), Date::ymd(2024, 3, 5));
    EXPECT_TRUE(a.logical("CEE"));
    EXPECT_EQ(a.number("ALIQIVA"), 22);
    EXPECT_FALSE(a.logical("XML"));
    // NOTE is not carried over: the new table has no such field, so `fieldPos` gives 0.
    EXPECT_EQ(a.fieldPos("NOTE"), 0);
}

// CONVDATO turns a value of the old field's type into the new field's type and rounds it to the
// new decimals. When the result does not fit or cannot be read, it gives the new type's blank
// value.
TEST_F(Upgrade, ConversionsFollowTheOldAndNewTypes) {
    const FieldDesc c12{"F", 'C', 12}, c20{"F", 'C', 20}, m{"F", 'M', 10}, d{"F", 'D', 8},
        l{"F", 'L', 1}, n92{"F", 'N', 9, 2}, n30{"F", 'N', 3}, n80{"F", 'N', 8}, n60{"F", 'N', 6},
        f83{"F", 'F', 8, 3};
    struct Case {
        FieldDesc from, to;
        Value value, stored;
    };
    // Worked: "  12,345" is 12.345, which N 9,2 rounds to 12.35. A date becomes the number
    // 20240305, which needs eight places, so N 8 holds it and N 6 gives 0. In N 3, 1000 needs four
    // places and gives 0, and -99.5 gives 0 as well.
    const Case cases[] = {
        {c12, d, std::string("05/03/2024  "), Date::ymd(2024, 3, 5)},
        {c12, d, std::string(" 20240305   "), Date::ymd(2024, 3, 5)},
        {c12, d, std::string("31/02/2024  "), Date()},
        {c12, n92, std::string("1.234,50    "), 1234.5},
        {c12, n92, std::string("1234.50     "), 1234.5},
        {c12, n92, std::string("  12,345    "), 12.35},
        {c12, n92, std::string("nessuno     "), 0.0},
        {c12, n92, std::string("12345678,00 "), 0.0},
        {m, n30, std::string("-7"), -7.0},
        {c12, l, std::string("            "), false},
        {c12, l, std::string(".f.         "), false},
        {c12, l, std::string(".T.         "), true},
        {c12, l, std::string("x           "), true},
        {d, n80, Date::ymd(2024, 3, 5), 20240305.0},
        {d, n60, Date::ymd(2024, 3, 5), 0.0},
        {d, n80, Date(), 0.0},
        {d, l, Date(), false},
        {d, l, Date::ymd(2024, 3, 5), true},
        {n30, l, 0.0, false},
        {n30, l, 2.0, true},
        {n92, n92, 12.345, 12.35},
        {n92, n30, 999.4, 999.0},
        {n92, n30, 1000.0, 0.0},
        {n92, n30, -99.5, 0.0},
        {m, c20, std::string("uno\r\ndue\r\n"), std::string("uno due ")},
        {d, c20, Date::ymd(2024, 3, 5), std::string("05/03/2024")},
        {d, c20, Date(), std::string(8, ' ')},
        {n92, c20, 0.0, std::string()},
        {n92, c20, 12.5, std::string("12.50")},
        {l, c20, true, std::string(".T.")},
        {l, c20, false, std::string()},
        {n80, d, 20240305.0, Date::ymd(2024, 3, 5)},
        {l, d, true, Date()},
        {l, n30, true, 1.0},
        {c12, c20, std::string("unchanged   "), std::string("unchanged   ")},
        {f83, n92, std::string("   3.250"), 3.25},
    };
    // Memo to text turns each CR LF into one space, so "uno\r\ndue\r\n" becomes "uno due ". A
    // blank date becomes 8 spaces, zero and false become empty text, and true becomes ".T.".
    for (const Case& c : cases)
        EXPECT_EQ(CONVDATO(c.value, c.from, c.to), c.stored) << c.from.type << "->" << c.to.type;
}

// ADJNUM changes a number only when it contains a comma: its dots go and the comma becomes a
// point, so "1.234,50" gives "1234.50". Text with no comma, such as "1.000.000", comes back
// unchanged.
TEST_F(Upgrade, ItalianNumbersTakeTheDecimalPoint) {
    for (auto [text, adjusted] : {std::pair{"1.234,50", "1234.50"},
                                  {"1234.50", "1234.50"},
                                  {"1,5", "1.5"},
                                  {"1.000.000", "1.000.000"},
                                  {"", ""}})
        EXPECT_EQ(ADJNUM(text), adjusted) << text;
}

// A table with every current field plus one more is only checked, and its bytes are left as they
// were. Once a field is also missing, the rebuild follows today's schema and the extra field is
// dropped.
TEST_F(Upgrade, ExtraFieldsStayUntilARebuildHappensForAnotherReason) {
    Schema extra = customerSchema();
    extra.insert(extra.begin(), {"EXTRA", 'C', 5});
    makeTable("CLIENTI", extra,
              {{{"RAGSOC", std::string("Rossi")}, {"EXTRA", std::string("keep")}}});
    const std::string before = readFileBytes(folder / "CLIENTI.DBF");
    AGGIORNADATABASE();
    EXPECT_EQ(user.waitLog, checkedOnly);
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.DBF"), before);

    // Built again under the same name, this time also missing PEC, which forces a rebuild.
    makeTable("CLIENTI", without(extra, {"PEC"}),
              {{{"RAGSOC", std::string("Rossi")}, {"EXTRA", std::string("keep")}}});
    expectKept("CLIENTI.DBF", folder / "CLIENTI.1.DBF");
    AGGIORNADATABASE();
    WorkArea& a = open("CLIENTI");
    EXPECT_EQ(a.structure(), customerSchema());
    EXPECT_EQ(trimRight(a.text("RAGSOC")), "Rossi");
}

// Another process holds the old table open, first not shared and then shared. Each time the
// upgrade only checks, shows no message and leaves the bytes unchanged.
TEST_F(Upgrade, ATableInUseIsLeftAloneWithoutAMessage) {
    makeTable("CLIENTI", without(customerSchema(), {"PEC"}), {{{"RAGSOC", std::string("Rossi")}}});
    const std::string before = readFileBytes(folder / "CLIENTI.DBF");
    for (bool shared : {false, true}) {
        // The child opens the table, sends "o" and then blocks until the parent sends any byte, so
        // the table stays open through the upgrade.
        OtherProcess other([shared](OtherProcess& self) {
            db().open(true, "CLIENTI", "", shared, false);
            self.send('o');
            self.receive();
        });
        ASSERT_EQ(other.receive(), 'o');
        // Cleared each round, so the log holds only this upgrade's wait box.
        user.waitLog.clear();
        AGGIORNADATABASE();
        EXPECT_EQ(user.waitLog, checkedOnly);
        EXPECT_EQ(readFileBytes(folder / "CLIENTI.DBF"), before);
        // "q" lets the child go. It must end with status 0 before the next round opens the table
        // again.
        other.send('q');
        EXPECT_EQ(other.wait(), 0);
    }
}

// The file is not a table the engine can read, so the upgrade reports it and leaves its bytes as
// they were.
TEST_F(Upgrade, AnUnreadableTableIsReportedAndLeftAsItIs) {
    writeFileBytes(folder / "CLIENTI.DBF", std::string(40, 'x'));
    user.expectMessage("Il file CLIENTI.DBF risulta corrotto.");
    AGGIORNADATABASE();
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.DBF"), std::string(40, 'x'));
}

// Each upgrade takes the first free copy number, so two upgrades leave .1 and .2 holding the two
// originals.
TEST_F(Upgrade, EveryUpgradeKeepsItsOwnCopyOfTheOriginal) {
    const Schema older = without(customerSchema(), {"PEC", "MODPAG"});
    const Schema old = without(customerSchema(), {"MODPAG"});
    makeTable("CLIENTI", older, {{{"RAGSOC", std::string("Rossi")}}});
    const std::string first = readFileBytes(folder / "CLIENTI.DBF");
    expectKept("CLIENTI.DBF", folder / "CLIENTI.1.DBF");
    AGGIORNADATABASE();
    makeTable("CLIENTI", old, {{{"RAGSOC", std::string("Bianchi")}}});
    const std::string second = readFileBytes(folder / "CLIENTI.DBF");
    // What a copy cut short by a kill leaves behind goes before the next copy.
    writeFileBytes(folder / "CLIENTI.2.DBF.~tmp999999", "cut");
    // The leftover under copy 2's name does not make number 2 taken: the copy still gets .2, and
    // the leftover is removed.
    expectKept("CLIENTI.DBF", folder / "CLIENTI.2.DBF");
    AGGIORNADATABASE();
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.1.DBF"), first);
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.2.DBF"), second);
    EXPECT_FALSE(os::exists(folder / "CLIENTI.2.DBF.~tmp999999"));
}

// Differences no version of the program ever made: damage to a field's
// descriptor, which a rebuild would turn into a field lost in every record.
TEST_F(Upgrade, AStructureNoVersionWroteIsRefusedAndLeftAsItIs) {
    // Two sound records are written, then each case changes one byte of the header. The upgrade
    // must refuse every such table.
    makeTable(folder / "FATTURE", invoiceSchema(),
              {{{"NUMERO", 1.0}, {"IMPOR04", 12.5}, {"ALIQIVA", 22.0}},
               {{"NUMERO", 2.0}, {"IMPOR04", 7.0}, {"ALIQIVA", 22.0}}});
    const std::string good = readFileBytes(folder / "FATTURE.DBF");
    // Gives the offset of a field's 32-byte descriptor: after the 32-byte file header, field i
    // (from 0) starts at 32 × (i + 1). Within it the name takes bytes 0 to 10, the type byte 11
    // and the decimals byte 17.
    auto descriptor = [](const char* name) {
        const Schema& s = invoiceSchema();
        auto it = std::find_if(s.begin(), s.end(), [&](const FieldDesc& f) { return f.name == name; });
        return 32 * static_cast<size_t>(it - s.begin() + 1);
    };
    struct Case {
        const char* damage;
        size_t at;
        char byte;
    };
    // For example, "5" at byte 6 of IMPOR04's descriptor turns the name into IMPOR05, another
    // field's name. A NUL at byte 5 cuts the name to IMPOR.
    const Case cases[] = {
        {"a letter of a name", descriptor("IMPOR04") + 4, 'Q'},
        {"a name cut short", descriptor("IMPOR04") + 5, '\0'},
        {"a name made another field's", descriptor("IMPOR04") + 6, '5'},
        {"a name with a byte no name has", descriptor("ALIQIVA") + 3, '\x01'},
        {"a number become a flag", descriptor("IMPOR04") + 11, 'L'},
        {"a number become a float", descriptor("IMPOR04") + 11, 'F'},
        {"a date become a number", descriptor("DATA") + 11, 'N'},
        {"a text become a type no version used", descriptor("CLIENTE") + 11, 'A'},
        {"decimals lost", descriptor("IMPOR01") + 17, '\0'},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[c.at] = c.byte;
        writeFileBytes(folder / "FATTURE.DBF", bytes);
        user.expectMessage("Il file " + folder / "FATTURE.DBF" + " risulta corrotto.");
        EXPECT_FALSE(AGGIORNADATABASE(folder / "FATTURE")) << c.damage;
        // Checks that this case's message was shown, and empties the script for the next case.
        user.finish();
        // A refused table has nothing written: the bytes stay damaged as they were, with no copy
        // and no temporary table.
        EXPECT_EQ(readFileBytes(folder / "FATTURE.DBF"), bytes) << c.damage;
        EXPECT_FALSE(os::exists(folder / "FATTURE.1.DBF")) << c.damage;
        EXPECT_FALSE(os::exists(folder / "TEMPDBF_.DBF")) << c.damage;
    }
}

// A rename that fails for real: the table file is a mount point, which no
// rename may replace.
class MountedOver {
public:
    // Bind-mounts the path onto itself. `mounted_` stays false when mount fails, as it does for a
    // process not allowed to mount.
    explicit MountedOver(const std::string& path) : path_(path) {
        mounted_ = mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~MountedOver() {
        // Unmounts only what the constructor mounted.
        if (mounted_) umount(path_.c_str());
    }
    bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// The rebuild succeeds, but putting it in place fails. The original must stay, with no copy made,
// and the rebuilt table is left as TEMPDBF_.DBF.
TEST_F(Upgrade, AFailedRenameLosesNothing) {
    makeTable("CLIENTI", without(customerSchema(), {"MODPAG"}),
              {{{"RAGSOC", std::string("Rossi")}}, {{"RAGSOC", std::string("Bianchi")}}});
    const std::string before = readFileBytes(folder / "CLIENTI.DBF");
    {
        // The blocker lives only in this scope, so the file is unmounted before the checks below
        // read it.
        MountedOver blocker(folder / "CLIENTI.DBF");
        // When the mount is refused the test is skipped, and the destructor then unmounts nothing.
        if (!blocker.mounted()) GTEST_SKIP() << "this system does not let the test mount";
        user.expectMessage("Impossibile rinominare il file TEMPDBF_.DBF in CLIENTI.DBF.");
        // The failed rename ends the program, which reaches the test as a thrown ProgramEnd.
        EXPECT_THROW(AGGIORNADATABASE(), ProgramEnd);
    }
    EXPECT_EQ(readFileBytes(folder / "CLIENTI.DBF"), before);
    EXPECT_FALSE(os::exists(folder / "CLIENTI.1.DBF")) << "the table itself is still the original";
    WorkArea& rebuilt = open("TEMPDBF_");
    EXPECT_EQ(rebuilt.structure(), customerSchema());
    EXPECT_EQ(rebuilt.recordCount(), 2u);
    EXPECT_EQ(db().areaOf("NEW") + db().areaOf("OLD"), 0)
        << "both tables of the rebuild are closed";
}

} // namespace
} // namespace vardo::test
