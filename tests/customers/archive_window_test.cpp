// The archive window and the customer editor, driven by the scripted user on a
// real archive, checked with a DBF reader we did not write.

#include "customer_support.h"

#include "common/dialog.h"
#include "common/format.h"
#include "customers/archive_window.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/utilities.h"
#include "support/other_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vardo::test {
namespace {

// Expected when another instance holds the archive, in the in-use test below.
const char* const kInUse =
    "L'operazione non può essere effettuata in quanto il file è attualmente utilizzato da un altro utente.";

// The archive as python3-dbfread reads it: one line per record, "*" before a
// deleted one, the fields joined by "|" in file order.
std::vector<std::string> archiveAsReadByOthers() {
    // The script prints all deleted records before all live ones, so lines need not be in record
    // order; values are read as cp1252 and right-trimmed.
    std::string out = runPython(R"(
from dbfread import DBF
t = DBF('CLIENTI.DBF', encoding='cp1252', load=True)
for r in t.deleted: print('*' + '|'.join(v.rstrip() for v in r.values()))
for r in t.records: print('|'.join(v.rstrip() for v in r.values()))
)");
    std::vector<std::string> lines;
    // The last piece runs to the end of the output, so a final newline adds no empty line and
    // empty output gives no lines at all.
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

std::string currentName() { return trimRight(db().current().text("RAGSOC")); }

// Checks, inside the running archive window, which customer is selected.
std::function<void(Dialog&)> selected(const std::string& name) {
    // The grid counts rows from 0 and index positions from 1, so a customer at position 3 must
    // show as row 2.
    return [name](Dialog& d) {
        EXPECT_EQ(currentName(), name);
        auto& source = *d.ITEM(101)->grid->source;
        EXPECT_EQ(source.currentRow(), static_cast<int>(db().current().keyPosition()) - 1);
    };
}

class ArchiveWindow : public CustomerTest {};

TEST_F(ArchiveWindow, ANewCustomerGetsEveryFieldAndTheNameAsFirstLine) {
    addCustomers({customer("Bianchi"), customer("Verdi")});
    // 202 opens the editor captioned for adding; typing the name fills the first description line,
    // padded to 35. The first 201 saves and returns to the window with the new customer selected,
    // the second closes the window.
    user.expectDialog("CLIENTI")
        .press(202)
        .expectDialog("CLIENTE")
        .inspect([](Dialog& d) { EXPECT_EQ(d.caption, "Aggiungi"); })
        .type(101, "ROSSI")
        .type(107, "Rossi")
        .inspect([](Dialog& d) { EXPECT_EQ(d.ITEM(102)->edit.text, padRight("ROSSI", 35)); })
        .type(103, "Ufficio acquisti")
        .type(108, "Mario")
        .type(109, "Egr. Sig.")
        .type(110, "Via Roma 1")
        .type(111, "Forlì")
        .type(112, "fc")
        .type(113, "47121")
        .type(114, "0123456789x7")
        .type(115, "rssmra85t10a562s")
        .type(116, "30 giorni data fattura")
        .choose(117, true)
        .choose(118, std::string("Bonifico"))
        .type(119, "ABC1234")
        .type(120, "rossi@pec.example.it")
        .press(201)
        .inspect(selected("ROSSI"))
        .press(201);
    CLIENTI();

    // The new record is last in file order though the index puts it between the others; the
    // province and tax code are stored upper-cased and the VAT number keeps only its digits.
    EXPECT_EQ(archiveAsReadByOthers(),
              (std::vector<std::string>{
                  "Bianchi|Bianchi||||||||||||||||||", "Verdi|Verdi||||||||||||||||||",
                  "ROSSI|ROSSI|Ufficio acquisti||||Rossi|Mario|Egr. Sig.|Via Roma 1|Forl\u00ec|FC|47121|"
                  "01234567897|RSSMRA85T10A562S|30 giorni data fattura|\u00fb|ABC1234|"
                  "rossi@pec.example.it|Bonifico"}));
}

TEST_F(ArchiveWindow, ANewCustomerKilledWhileSavingIsOnTheFileWholeOrNotAtAll) {
    addCustomers({customer("Bianchi"), customer("Verdi")});
    const std::vector<std::string> before = archiveAsReadByOthers();
    // The only other outcome allowed: the two customers and the new one with just its name.
    const std::vector<std::string> saved = {before[0], before[1], "ROSSI|ROSSI||||||||||||||||||"};
    const std::string archive = folder / "CLIENTI.DBF";
    const std::string archiveBytes = readFileBytes(archive);
    bool killed = true;
    // The k-th file step of the save kills the program, for every k the save has.
    for (int k = 1; killed; ++k) {
        SCOPED_TRACE("killed at file step " + std::to_string(k));
        writeFileBytes(archive, archiveBytes);
        // Flushes stdio buffers so the child does not write the parent's pending output a second
        // time.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            user.expectDialog("CLIENTI")
                .press(202)
                .expectDialog("CLIENTE")
                .type(101, "ROSSI")
                .inspect([&](Dialog&) {
                    // Installed only once the fields are typed, so only the steps of saving and
                    // closing are counted.
                    static_cast<void>(os::setFaultPlan([&](os::FileStep, const std::string&) {
                        return ++steps == k ? os::Fault::Stop : os::Fault::None;
                    }));
                })
                .press(201)
                .press(201);
            // Whatever CLIENTI throws, the child leaves through _exit, skipping the framework's
            // teardown in the forked copy.
            try {
                CLIENTI();
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Death by a signal means the plan stopped the program; the file must then hold the old
        // records or the full new set, nothing between.
        killed = WIFSIGNALED(status);
        const std::vector<std::string> now = archiveAsReadByOthers();
        EXPECT_TRUE(now == before || now == saved) << ::testing::PrintToString(now);
    }
}

TEST_F(ArchiveWindow, ABadVatNumberOrTaxCodeIsRefusedUntilEmptied) {
    struct Case {
        int id;
        std::string bad;
    };
    // The VAT number differs from the accepted 01234567897 only in its last digit, the tax code
    // from the accepted one only in its last letter.
    for (const Case& c : {Case{114, "01234567890"}, Case{115, "RSSMRA85T10A562X"}}) {
        // After the refusal the focus is back on the bad field; once emptied, the field no longer
        // blocks saving.
        user.expectDialog("CLIENTI")
            .press(202)
            .expectDialog("CLIENTE")
            .type(101, "Rossi")
            .type(c.id, c.bad)
            .press(201)
            .expectMessage("Campo non valido.")
            .inspect([&](Dialog& d) { EXPECT_EQ(d.focus(), d.indexOf(c.id)); })
            .type(c.id, "")
            .press(201)
            .press(201);
        // Cleared each round so exactly one invalid mark per case is counted.
        user.invalidMarks.clear();
        CLIENTI();
        EXPECT_EQ(user.invalidMarks.size(), 1u) << c.id;
    }
    // Both rounds saved a customer of the same name, so duplicates are allowed.
    EXPECT_EQ(customerNames(), (std::vector<std::string>{"Rossi", "Rossi"})) << "two of one name";
}

TEST_F(ArchiveWindow, TypeAheadSearchNarrowsWidensAndStartsAfresh) {
    addCustomers({customer("Verdi"), customer("rossi"), customer("ROSSO"), customer("Rossini"),
                  customer("Bianchi")});
    struct Step {
        std::string keys;
        std::string selected;
    };
    user.expectDialog("CLIENTI");
    // Each key extends the search: "ro" selects the first of three under case; "x" matches nothing
    // and is not kept, so "ssin" makes "rossin"; two backspaces leave "ross", "o" makes "rosso",
    // and five backspaces empty it, selecting the first entry.
    for (const Step& s : {Step{"ro", "rossi"}, Step{"x", "rossi"}, Step{"ssin", "Rossini"},
                          Step{"\b\b", "rossi"}, Step{"o", "ROSSO"}, Step{"\b\b\b\b\b", "Bianchi"}})
        user.gridKeys(101, s.keys).inspect(selected(s.selected));
    // A click moves the selection: the search starts again from nothing.
    user.gridKeys(101, "v").inspect(selected("Verdi")).clickRow(101, 1).gridKeys(101, "r");
    user.inspect(selected("rossi")).press(201);
    CLIENTI();
}

TEST_F(ArchiveWindow, DeletedCustomersAreGoneFromTheFileWhenTheWindowCloses) {
    addCustomers({customer("Anna"), customer("Bruno"), customer("Carla"), customer("Dario")});
    const std::string question = "Confermi la cancellazione?";
    // Cancelling keeps row 1's customer, confirming selects the one after it; of the three left,
    // row 2 is the last, and deleting it selects the new last.
    user.expectDialog("CLIENTI")
        .clickRow(101, 1)
        .press(204)
        .expectMessage(question, BTN_CANCEL)
        .inspect(selected("Bruno"))
        .press(204)
        .expectMessage(question, BTN_OK)
        .inspect(selected("Carla"))
        .clickRow(101, 2)
        .press(204)
        .expectMessage(question, BTN_OK)
        .inspect(selected("Carla")) // the last one went: the new last one is selected
        .press(201);
    CLIENTI();
    // At close the deleted records are gone from the file, not just marked, since no line begins
    // with "*".
    EXPECT_EQ(archiveAsReadByOthers(),
              (std::vector<std::string>{"Anna|Anna||||||||||||||||||", "Carla|Carla||||||||||||||||||"}));

    // With nobody left, there is nothing to change or delete.
    addCustomers({}, {});
    user.expectDialog("CLIENTI")
        .clickRow(101, 0)
        .press(204)
        .expectMessage(question, BTN_OK)
        .press(204)
        .expectMessage(question, BTN_OK)
        .inspect([](Dialog& d) {
            // With no customer left, change and delete are disabled while add stays enabled.
            EXPECT_FALSE(d.enabled(d.indexOf(203)));
            EXPECT_FALSE(d.enabled(d.indexOf(204)));
            EXPECT_TRUE(d.enabled(d.indexOf(202)));
        })
        .press(201);
    CLIENTI();
    EXPECT_TRUE(archiveAsReadByOthers().empty());
}

TEST_F(ArchiveWindow, EditingStartsFromTheRecordAndAsksBeforeDiscarding) {
    Customer c = customer("Rossi", "60 giorni data fattura", true);
    c.INTESTAZ = "Spett.le";
    c.MODPAG = "RID";
    addCustomers({customer("Bianchi"), c});
    // A double click on row 1 opens the editor with every field loaded from that record; after a
    // change Escape asks, No keeps editing and Yes discards the new CAP.
    user.expectDialog("CLIENTI")
        .clickRow(101, 1, true)
        .expectDialog("CLIENTE")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.caption, "Modifica");
            EXPECT_EQ(d.ITEM(109)->edit.text, "Spett.le");
            EXPECT_EQ(d.ITEM(116)->edit.text, "60 giorni data fattura");
            EXPECT_EQ(d.ITEM(117)->value, Value(true));
            EXPECT_EQ(d.ITEM(118)->value, Value(std::string("RID")));
        })
        .type(113, "40100")
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_NO)
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_YES)
        .inspect(selected("Rossi"))
        .gridKeys(101, "\n")
        .expectDialog("CLIENTE")
        .escape() // untouched: closes without a question
        .press(203)
        .expectDialog("CLIENTE")
        .type(101, "Rossi Mario")
        .choose(117, false)
        .press(201)
        .inspect(selected("Rossi Mario"))
        .press(201);
    CLIENTI();
    // Only the name and the flag changed; the first description line keeps the old name, and the
    // discarded CAP never reached the file.
    c.RAGSOC = "Rossi Mario";
    c.RITACC = false;
    EXPECT_EQ(customerNamed("ROSSI MARIO"), c);
}

TEST_F(ArchiveWindow, AnArchiveInUseElsewhereOrDamagedShowsItsMessageAndNoWindow) {
    {
        // The other instance holds the file only inside this block, releasing it before the
        // damaged-file case.
        OtherInstance other(folder / "CLIENTI.DBF", os::File::Share::Shared);
        user.expectMessage(kInUse);
        // No dialog is queued, so the window must not open.
        CLIENTI();
    }
    writeFileBytes("CLIENTI.DBF", "not a table");
    user.expectMessage("Il file CLIENTI.DBF risulta corrotto.");
    CLIENTI();
    // After the failed open the archive is in no area and the current area is unchanged.
    EXPECT_EQ(db().areaOf("CLIENTI"), 0);
    EXPECT_EQ(db().currentNumber(), 1);
}

// The person at another instance, who closes the archive window there when
// the wait box of this instance opens.
class WaitingUser : public ScriptedUser {
public:
    explicit WaitingUser(OtherProcess& other) : other_(other) {}
    // Records the box as the base class does, then tells the other instance to close its window,
    // which the look-up here is waiting on.
    void openWaitBox(const std::string& text, const std::string& title) override {
        ScriptedUser::openWaitBox(text, title);
        other_.send('c');
    }

private:
    OtherProcess& other_;
};

TEST_F(ArchiveWindow, ALookUpWaitsWhileAnotherInstanceHasTheWindowOpen) {
    // The deleted customer stays on file until the other instance packs it.
    addCustomers({customer("Bianchi"), customer("Scartato")}, {"Scartato"});
    OtherProcess other([](OtherProcess& self) {
        ScriptedUser there;
        there.expectDialog("CLIENTI")
            .press(202)
            .expectDialog("CLIENTE")
            .type(101, "Nuovo")
            .press(201)
            .inspect([&](Dialog&) {
                self.send('o'); // the window is open with the new customer saved
                self.receive(); // until the person here closes it
            })
            .press(201);
        CLIENTI();
        there.finish();
    });
    // The look-up starts only once the other window is open with its new customer saved.
    ASSERT_EQ(other.receive(), 'o');
    WaitingUser person(other);
    CustomerLists lists = ACLIENTI();
    // Exactly one wait box, opened and then closed.
    EXPECT_EQ(person.waitLog,
              (std::vector<std::string>{"open Attendere: E' in corso un'operazione di sistema...", "close"}));
    // The list has the other instance's new customer and not the deleted one.
    EXPECT_EQ(lists.names, (std::vector<std::string>{"", "Bianchi", "Nuovo"}));
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(archiveAsReadByOthers(),
              (std::vector<std::string>{"Bianchi|Bianchi||||||||||||||||||", "Nuovo|Nuovo||||||||||||||||||"}))
        << "packed by the other instance when its window closed";
    person.finish();
}

} // namespace
} // namespace vardo::test
