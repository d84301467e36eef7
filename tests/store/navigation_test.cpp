// Movement, orders, views and the type-ahead search over real tables.

#include "common/format.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "store_support.h"

namespace vardo::test {
namespace {


// One record to append; a default Date() is the empty date, which the invoice order keys as year
// 0, and CLIENTE stays "X" unless given.
struct Invoice {
    int numero;
    Date data;
    std::string cliente = "X";
    bool deleted = false;
};

// The helpers act on whichever work area is current, reached through a().
class Navigation : public StoreTest {
protected:
    WorkArea& a() { return db().current(); }

    // An invoice file open exclusively with its index, as opening one does.
    void openInvoices(const std::vector<Invoice>& invoices) {
        // Creates the table, opens it exclusively under a fresh alias, appends and fills each
        // record, marks the requested ones deleted, commits, and only then builds the invoice
        // index.
        DBGEN("FATTURE", invoiceSchema());
        DBOPEN(true, "FATTURE", GETNEWALIAS(), false, false);
        for (const auto& inv : invoices) {
            DBAPP();
            a().put("NUMERO", static_cast<double>(inv.numero));
            a().put("DATA", inv.data);
            a().put("CLIENTE", inv.cliente);
            if (inv.deleted) a().markDeleted();
        }
        a().commit();
        buildInvoiceIndex();
    }
    void buildInvoiceIndex() { vardo::buildInvoiceIndex("FATTURE"); }
    // NUMERO of every record in the controlling order, top to bottom.
    std::vector<int> walk() {
        // goTop, then skip(1) until eof: the visible records in the controlling order; walkBack
        // mirrors it from goBottom until bof.
        std::vector<int> out;
        for (a().goTop(); !a().eof(); a().skip(1))
            out.push_back(static_cast<int>(a().number("NUMERO")));
        return out;
    }
    std::vector<int> walkBack() {
        std::vector<int> out;
        for (a().goBottom(); !a().bof(); a().skip(-1))
            out.push_back(static_cast<int>(a().number("NUMERO")));
        return out;
    }
    // The "!DELETED()" condition keeps deleted customers out of the CLIENTI order, and the
    // upper-cased key lets seeks match regardless of case.
    void openCustomers(const std::vector<std::pair<std::string, bool>>& names) {
        DBGEN("CLIENTI", customerSchema());
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        for (const auto& [name, deleted] : names) {
            DBAPP();
            a().put("RAGSOC", name);
            if (deleted) a().markDeleted();
        }
        a().setOrderCondition({"!DELETED()", {}, false, true});
        ORDBUILD("CLIENTI", "CLIENTI", "UPPER( FIELD -> ragsoc )");
    }
    std::string name() { return trimRight(a().text("RAGSOC")); }
};

// Empty date gives year 0, so invoice 3 sorts first; 2023 comes next; within 2024, number 1
// precedes 7 although 7 has the earlier date; deleted invoice 2 is absent, leaving four keys.
TEST_F(Navigation, InvoiceOrderPutsTheEmptyDateFirstThenYearThenNumber) {
    openInvoices({{7, Date::ymd(2024, 1, 10)},
                  {3, Date()},
                  {12, Date::ymd(2023, 12, 31)},
                  {1, Date::ymd(2024, 2, 1)},
                  {2, Date::ymd(2024, 2, 1), "X", true}});
    EXPECT_EQ(walk(), (std::vector<int>{3, 12, 1, 7}));
    EXPECT_EQ(walkBack(), (std::vector<int>{7, 1, 12, 3}));
    EXPECT_EQ(a().keyCount(), 4u);
    EXPECT_EQ(a().orderName(), "FATTURE");
    EXPECT_EQ(a().orderKey(), "STR( YEAR( data ) ) + STR( numero )");
    EXPECT_TRUE(os::exists(folder / "FATTURE.NTX"));
    // The order's keys: the year in five places and the number in three.
    a().seek(std::string(" 2024  7"));
    EXPECT_TRUE(a().found());
    EXPECT_EQ(a().number("NUMERO"), 7);
    // A value holding only the year part matches as a prefix and lands on the first such key, the
    // empty-date invoice 3.
    a().seek(std::string("    0"));
    EXPECT_EQ(a().number("NUMERO"), 3);
}

TEST_F(Navigation, RecordsMarkedDeletedAreInvisibleToEveryMovement) {
    openInvoices({{1, Date(), "X", true},
                  {2, Date()},
                  {3, Date(), "X", true},
                  {4, Date()},
                  {5, Date(), "X", true}});
    a().setFocus(0);
    EXPECT_EQ(walk(), (std::vector<int>{2, 4}));
    EXPECT_EQ(walkBack(), (std::vector<int>{4, 2}));
    a().goTop();
    a().skip(-1);
    // Skipping back from the top sets bof but stays on the first visible record, invoice 2.
    EXPECT_TRUE(a().bof());
    EXPECT_EQ(a().number("NUMERO"), 2);
    a().goBottom();
    a().skip(1);
    EXPECT_TRUE(a().eof());
    // Past the last visible record, recno is 6, one beyond the five records.
    EXPECT_EQ(a().recno(), 6u);
    EXPECT_EQ(a().keyCount(), 2u);
    a().goTo(4);
    // keyPosition counts visible records only, so record 4 is second, after record 2.
    EXPECT_EQ(a().keyPosition(), 2u);
    a().goKeyPosition(1);
    EXPECT_EQ(a().recno(), 2u);
    // The index order hides deleted records as well.
    a().setFocus(1);
    EXPECT_EQ(walk(), (std::vector<int>{2, 4}));
    EXPECT_EQ(a().keyCount(), 2u);
}

TEST_F(Navigation, DeletingMovesToTheNextRecordOrTheEnd) {
    openInvoices(
        {{1, Date::ymd(2024, 1, 1)}, {2, Date::ymd(2024, 1, 2)}, {3, Date::ymd(2024, 1, 3)}});
    a().goTop();
    a().skip(1);
    // DBDEL moves on to the next visible record, invoice 3.
    DBDEL();
    EXPECT_EQ(a().number("NUMERO"), 3);
    EXPECT_EQ(walk(), (std::vector<int>{1, 3}));
    a().goBottom();
    DBDEL();
    // Deleting the last visible record leaves the area at eof.
    EXPECT_TRUE(a().eof());
    EXPECT_EQ(a().keyCount(), 1u);

    // DELREC asks first, and only beeps at the end position.
    user.expectMessage("Confermi la cancellazione?", BTN_CANCEL);
    a().goTop();
    // The scripted user answers Cancel, so nothing is deleted.
    EXPECT_FALSE(DELREC());
    EXPECT_EQ(a().keyCount(), 1u);
    a().goBottom();
    a().skip(1);
    EXPECT_FALSE(DELREC());
    EXPECT_EQ(user.beeps, (std::vector<int>{880, 440}));
}

TEST_F(Navigation, OrdersFollowEveryWrite) {
    openInvoices({{1, Date::ymd(2024, 1, 1)}, {2, Date::ymd(2024, 1, 2)}});
    a().goTop();
    // The new 2025 date moves invoice 1 after invoice 2 in the order.
    a().put("DATA", Date::ymd(2025, 1, 1));
    a().skip(0);
    EXPECT_EQ(walk(), (std::vector<int>{2, 1}));
    DBAPP();
    EXPECT_EQ(a().keyPosition(), 1u) << "a blank record has the lowest key";
    a().put("NUMERO", 9.0);
    a().put("DATA", Date::ymd(2024, 6, 1));
    a().commit();
    // Once committed, the key for 2024 and number 9 falls between 2024/2 and 2025/1, second of
    // three.
    EXPECT_EQ(a().keyPosition(), 2u);
    EXPECT_EQ(walk(), (std::vector<int>{2, 9, 1}));
    a().goTop();
    a().markDeleted();
    // Deleting and recalling at once leaves the order unchanged.
    a().recall();
    a().skip(1);
    EXPECT_EQ(walk(), (std::vector<int>{2, 9, 1}));

    // Closed and added again, the bag holds the order as it was kept.
    std::vector<std::string> bags = ORDLIST(std::string());
    ASSERT_EQ(bags.size(), 1u);
    EXPECT_EQ(ORDBAGNAME(1), bags[0]);
    EXPECT_EQ(ORDBAGNAME(2), "");
    a().orderListClear();
    EXPECT_EQ(a().orderNumber(), 0);
    // Adding the listed bag back makes order 1 controlling again, with the same walk.
    ORDLIST(bags);
    EXPECT_EQ(a().orderNumber(), 1);
    EXPECT_EQ(walk(), (std::vector<int>{2, 9, 1}));
}

TEST_F(Navigation, ConditionsAreEvaluatedOnTheirOwnTable) {
    openInvoices({{1, Date()}, {2, Date()}});
    WorkArea& invoices = a();
    // The condition reads NUMERO from the record it is handed; built now, BIG holds only invoice
    // 2.
    invoices.setOrderCondition({"NUMERO > 1", [](const Record& r) { return r.number("NUMERO") > 1; }});
    ORDBUILD("BIG", "", "NUMERO");
    EXPECT_EQ(invoices.keyCount(), 1u);
    DBGEN("NET", netSchema());
    DBOPEN(true, "NET", "", false, false); // has no NUMERO: the condition must not look here
    invoices.goTo(1);
    // Record 1 now qualifies, so keyCount becomes 2 while NET stays current: the condition was
    // applied to the invoices record, not to NET.
    invoices.put("NUMERO", 5.0);
    invoices.skip(0);
    EXPECT_EQ(invoices.keyCount(), 2u);
    EXPECT_EQ(db().current().alias(), "NET");
}

TEST_F(Navigation, SeekFindsTheFirstKeyBeginningWithTheValue) {
    // Keys are upper-cased: "ROSSI MARIO" sorts before "ROSSINI" because a space sorts before 'N',
    // so "ROSS" lands on Rossi Mario; "ROSSA" could match only the deleted "rossa", which the
    // condition leaves out; the empty value matches the first key, BIANCHI; a miss leaves eof and
    // a blank name.
    openCustomers(
        {{"Rossi Mario", false}, {"ROSSINI", false}, {"Bianchi", false}, {"rossa", true}});
    struct Case {
        std::string value;
        bool found;
        std::string name;
    };
    for (const Case& c :
         {Case{"ROSS", true, "Rossi Mario"}, Case{"ROSSIN", true, "ROSSINI"},
          Case{"ROSSA", false, ""}, Case{"Z", false, ""}, Case{"", true, "Bianchi"}}) {
        EXPECT_EQ(a().seek(c.value), c.found) << c.value;
        EXPECT_EQ(a().found(), c.found);
        EXPECT_EQ(a().eof(), !c.found);
        EXPECT_EQ(name(), c.name);
    }
}

TEST_F(Navigation, KeySearchKeepsTheLongestTextThatIsFound) {
    openCustomers(
        {{"Rossi Mario", false}, {"ROSSINI", false}, {"Bianchi", false}, {"Verdi", false}});
    int refreshes = 0;
    // Counts browse refreshes, which happen only when the search moves the record: 'r' moves from
    // Bianchi at the top to Rossi Mario, "RO" through "ROSSI" stay there, and "ROSSIN" moves to
    // ROSSINI.
    auto browse = [&] { ++refreshes; };
    a().goTop();
    KEYSEARCH(browse, 'r');
    EXPECT_EQ(name(), "Rossi Mario");
    KEYSEARCH(browse, 'O');
    KEYSEARCH(browse, 'X'); // "ROX" is nobody: the search stays at "RO" and where it was
    EXPECT_EQ(name(), "Rossi Mario");
    EXPECT_EQ(refreshes, 1);
    for (char c : std::string("SSIN")) KEYSEARCH(browse, c);
    EXPECT_EQ(name(), "ROSSINI");
    EXPECT_EQ(refreshes, 2);
    // Backspace drops the last character, giving "ROSSI" and a move back to Rossi Mario, the third
    // refresh.
    KEYSEARCH(browse, 8);
    EXPECT_EQ(name(), "Rossi Mario");
    EXPECT_EQ(refreshes, 3);
    KEYSEARCH(browse, 27); // not a key the search takes
    EXPECT_EQ(name(), "Rossi Mario");

    // Moving by other means starts the search afresh.
    a().goTop();
    // The earlier "ROSSI" text is dropped, so 'v' searches for "V" alone.
    KEYSEARCH(browse, 'v');
    EXPECT_EQ(name(), "Verdi");
    KEYSEARCH(); // the browse was moved with a key the search does not take
    a().goTop();
    KEYSEARCH(browse, 'b');
    EXPECT_EQ(name(), "Bianchi");
}

TEST_F(Navigation, AViewFiltersAndOrdersThenGivesTheTableItsOrderBack) {
    openInvoices({{1, Date::ymd(2024, 1, 1), "Verdi"},
                  {2, Date::ymd(2024, 1, 2), "bianchi"},
                  {3, Date::ymd(2024, 1, 3), "Bianchi", true},
                  {4, Date::ymd(2024, 1, 4), "Rossi"},
                  {0, Date::ymd(2024, 1, 5), "Aldo"}});
    const std::string view = folder.temp() + "/\x7FVIEW1.NTX";
    // The filter drops invoice 0, deleted invoice 3 is already invisible, and UPPER(cliente)
    // orders BIANCHI, ROSSI, VERDI, giving 2, 4, 1.
    DBSETVIEW([](const Record& r) { return r.number("NUMERO") > 0; },
              "UPPER( FIELD -> cliente )");
    EXPECT_EQ(walk(), (std::vector<int>{2, 4, 1}));
    EXPECT_TRUE(os::exists(view));
    EXPECT_EQ(a().orderBag(), view);
    // A wait window is shown while the view is built and closed afterwards.
    EXPECT_EQ(user.waitLog,
              (std::vector<std::string>{"open Attendere: Elaborazione in corso...", "close"}));

    // Again, keyed like the table's own order; the first view makes way.
    DBSETVIEW([](const Record& r) { return r.number("NUMERO") > 1; });
    EXPECT_EQ(walk(), (std::vector<int>{2, 4}));
    EXPECT_EQ(a().orderCount(), 2);

    DBCLEARVIEW();
    EXPECT_FALSE(os::exists(view));
    EXPECT_EQ(a().orderCount(), 1);
    EXPECT_EQ(a().orderName(), "FATTURE");
    // Year then number, so invoice 0 comes before 1 although its date is later.
    EXPECT_EQ(walk(), (std::vector<int>{0, 1, 2, 4}));

    DBSETVIEW([](const Record&) { return true; });
    EXPECT_TRUE(os::exists(view));
    DBCLOSE();
    // Closing the table erases its view file but not the table.
    EXPECT_FALSE(os::exists(view));
    EXPECT_TRUE(os::exists(folder / "FATTURE.DBF"));
}

TEST_F(Navigation, CloseAllErasesEveryViewIndex) {
    openInvoices({{1, Date()}});
    DBSETVIEW([](const Record&) { return true; });
    // A stale file named like a view index, as an earlier run might leave in the temp folder.
    writeFileBytes(folder.temp() + "/\x7FVIEW77.NTX", "left by an earlier run");
    CLOSEALL();
    EXPECT_FALSE(os::exists(folder.temp() + "/\x7FVIEW1.NTX"));
    EXPECT_FALSE(os::exists(folder.temp() + "/\x7FVIEW77.NTX"));
    // After everything closes, area 1 is current.
    EXPECT_EQ(db().currentNumber(), 1);
}

TEST_F(Navigation, TheTemporaryCustomerIndexGoesWithItsTable) {
    openCustomers({{"Rossi", false}});
    const std::string bag = a().orderBag();
    // The customer order's bag lives in the run's temp folder.
    EXPECT_EQ(bag.substr(0, folder.temp().size()), folder.temp());
    EXPECT_TRUE(os::exists(bag));
    EXPECT_EQ(a().orderName(), "CLIENTI");
    // The alias matches regardless of case.
    DBCLOSE("clienti");
    EXPECT_FALSE(os::exists(bag));
    EXPECT_FALSE(os::exists(folder / "CLIENTI.NTX"));
}

TEST_F(Navigation, PackRemovesTheDeletedRecordsAndRebuildsTheOrders) {
    openInvoices({{1, Date::ymd(2024, 1, 1)}, {2, Date(), "X", true}, {3, Date::ymd(2023, 1, 1)}});
    a().pack();
    EXPECT_EQ(a().recordCount(), 2u);
    // Invoice 3 of 2023 precedes invoice 1 of 2024.
    EXPECT_EQ(walk(), (std::vector<int>{3, 1}));
    a().goBottom();
    // Packing renumbers: invoice 1 stays record 1 and invoice 3 becomes record 2.
    EXPECT_EQ(a().recno(), 1u);
    DBCLOSE();
    std::string packed = readFileBytes(folder / "FATTURE.DBF");
    // A 1858-byte header, two 1225-byte records and the end byte.
    EXPECT_EQ(packed.size(), 1858u + 2 * 1225 + 1);
    EXPECT_EQ(readU32(packed, 4), 2u);
    // Packing leaves no PK$ file behind.
    EXPECT_FALSE(os::exists(folder / "FATTURE.PK$"));

    // Nothing to remove: the file is left exactly as it was.
    DBOPEN(true, "FATTURE", "", false, false);
    a().pack();
    EXPECT_EQ(a().recordCount(), 2u);
    DBCLOSE();
    // With nothing deleted, pack leaves the file byte for byte as it was.
    EXPECT_EQ(readFileBytes(folder / "FATTURE.DBF"), packed);
}

TEST_F(Navigation, AliasesAndWorkAreas) {
    DBGEN("A", netSchema());
    DBGEN("B", netSchema());
    // GETNEWALIAS gave ALIAS001 with no area open, ALIAS003 with areas 1 and 2 in use and ALIAS002
    // once area 2 closed, following the first free area.
    EXPECT_EQ(GETNEWALIAS(), "ALIAS001");
    DBOPEN(true, "A", GETNEWALIAS(), false, false);
    DBOPEN(true, "B", "", false, false);
    EXPECT_EQ(db().currentNumber(), 2);
    EXPECT_EQ(db().current().alias(), "B");
    EXPECT_EQ(GETNEWALIAS(), "ALIAS003");
    // Selection by alias ignores case.
    EXPECT_TRUE(db().select("alias001"));
    EXPECT_EQ(db().currentNumber(), 1);
    EXPECT_FALSE(db().select("C"));
    DBCLOSE("B");
    EXPECT_EQ(db().currentNumber(), 1) << "the area current before stays current";
    EXPECT_EQ(GETNEWALIAS(), "ALIAS002");
    DBCLOSE("B"); // no longer open: nothing happens
}

} // namespace
} // namespace vardo::test
