// The customer archive as the other commands reach it: the pick lists, the
// look-ups by name, and what they leave behind.

#include "customer_support.h"

#include "common/error.h"
#include "common/format.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"

#include <gtest/gtest.h>

namespace vardo::test {
namespace {

class Archive : public CustomerTest {
protected:
    // An invoice table current in area 1, as when a command of its window runs.
    Archive() {
        // The invoice table is created before it is opened; the area and alias it is left in are
        // what expectBackOnTheInvoiceTable demands back.
        DBGEN("FATTURE", netSchema());
        DBOPEN(false, "FATTURE", "ALIAS001", false, false);
    }

    // Run after each command: the invoice table must again be current under its alias, CLIENTI
    // must be open in no area, and no .NTX file may remain in the temporary directory.
    void expectBackOnTheInvoiceTable() {
        EXPECT_EQ(db().currentNumber(), 1);
        EXPECT_EQ(db().current().alias(), "ALIAS001");
        EXPECT_EQ(db().areaOf("CLIENTI"), 0) << "the archive stays open";
        std::vector<os::DirEntry> left;
        ASSERT_EQ(os::listDirectory(os::tempDirectory(), left), os::Ok);
        for (const auto& e : left) EXPECT_FALSE(e.name.ends_with(".NTX")) << e.name << " left behind";
    }
};

TEST_F(Archive, PickListsFollowTheNameIndexWithoutDeletedCustomers) {
    // "Verdi" is appended and then marked deleted; the two spellings of one name differ only in
    // case.
    addCustomers({customer("rossi mario", "30 giorni data fattura", true), customer("Bianchi"),
                  customer("ROSSI MARIO", "Rimessa diretta"), customer("Verdi", "", true),
                  customer("abete", "", true)},
                 {"Verdi"});

    CustomerLists lists = ACLIENTI();
    // Names follow the index without regard to case, so "abete" precedes "Bianchi" and the two
    // spellings of one name keep their append order; each list opens with an empty entry, and the
    // deleted customer is absent.
    EXPECT_EQ(lists.names, (std::vector<std::string>{"", "abete", "Bianchi", "rossi mario", "ROSSI MARIO"}));
    EXPECT_EQ(lists.payments,
              (std::vector<std::string>{"", "", "", "30 giorni data fattura", "Rimessa diretta"}));
    // Each flag lines up with the name at the same index, the leading one false.
    EXPECT_EQ(lists.withholding, (std::vector<bool>{false, true, false, true, false}));
    expectBackOnTheInvoiceTable();

    // The plain name list has the same order without the leading empty entry.
    EXPECT_EQ(customerNames(), (std::vector<std::string>{"abete", "Bianchi", "rossi mario", "ROSSI MARIO"}));
    expectBackOnTheInvoiceTable();
}

TEST_F(Archive, AnArchiveThatCannotBeOpenedGivesTheEmptyListsAfterItsMessage) {
    writeFileBytes("CLIENTI.DBF", "not a table at all");
    // One message per look-up, since ACLIENTI and customerNames each try the damaged file.
    user.expectMessage("Il file CLIENTI.DBF risulta corrotto.")
        .expectMessage("Il file CLIENTI.DBF risulta corrotto.");

    CustomerLists lists = ACLIENTI();
    // On failure each list is only its empty first entry.
    EXPECT_EQ(lists.names, std::vector<std::string>{""});
    EXPECT_EQ(lists.payments, std::vector<std::string>{""});
    EXPECT_EQ(lists.withholding, std::vector<bool>{false});
    EXPECT_TRUE(customerNames().empty());
    expectBackOnTheInvoiceTable();
}

TEST_F(Archive, LookUpsByPrefixAndByWholeName) {
    Customer full = customer("Rossi", "60 giorni data fattura", true);
    full.DESCR = {"Rossi S.r.l.", "Ufficio acquisti", "", "c/o Studio Neri", "Sede"};
    full.COGNOMEPF = "Rossi";
    full.NOMEPF = "Mario";
    full.INTESTAZ = "Spett.le";
    full.INDIRIZZO = "Via Roma 1";
    full.LOCALITA = "Forl\xEC";
    full.PROVINCIA = "FC";
    full.CAP = "47121";
    full.PIVA = "01234567890";
    full.CODFISC = "RSSMRA80A01D704X";
    full.MODPAG = "Bonifico";
    full.CODICESDI = "ABC1234";
    full.PEC = "rossi@pec.example.it";
    addCustomers({customer("ROSSIMARIO"), full, customer("rossi"), customer("Bianchi")});

    struct Case {
        bool whole;
        std::string name;
        std::optional<std::string> found;
    };
    // Prefixes ignore case and trailing blanks; "ro" finds "Rossi" because it was appended before
    // "rossi", equal to it under case. Whole names also ignore case but refuse a shorter or longer
    // name.
    for (const Case& c : {Case{false, "ro", "Rossi"}, Case{false, "rossim", "ROSSIMARIO"},
                          Case{false, "rossi  ", "Rossi"}, Case{false, "Verdi", std::nullopt},
                          Case{true, "ROSSI", "Rossi"}, Case{true, "rossimario", "ROSSIMARIO"},
                          Case{true, "ross", std::nullopt}, Case{true, "Bianchi   ", "Bianchi"},
                          Case{true, "ROSSIMARIO BIS", std::nullopt}}) {
        CustomerArchive archive(CustomerArchive::Mode::Shared);
        auto got = c.whole ? archive.findByName(c.name) : archive.findByPrefix(c.name);
        ASSERT_EQ(got.has_value(), c.found.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->RAGSOC, *c.found) << c.name;
            // The found record must also be current in the archive's table; the field comes back
            // padded, hence trimRight.
            EXPECT_EQ(trimRight(archive.table().text("RAGSOC")), *c.found) << "made current";
        }
    }
    expectBackOnTheInvoiceTable();

    EXPECT_EQ(customerNamed("rossi"), full) << "the first of two of one name, every field";
    EXPECT_EQ(customerNamed("Verdi"), std::nullopt);
    expectBackOnTheInvoiceTable();
}

} // namespace
} // namespace vardo::test
