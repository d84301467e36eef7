// The invoice editor through the scripted user on real invoice files: new,
// edited and duplicated invoices, numbering, date order, the customer's data
// and the file's rates, and the dialog's own rules.

#include "app/invoice_window.h"
#include "common/format.h"
#include "common/settings.h"
#include "customers/archive.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "support/other_instance.h"
#include "support/program.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vardo {
namespace {

using test::Program;

// A flag field such as SALDATO or RITACC holds this one-character marker when set and a blank when
// not.
const std::string kMarker(1, kPaidMarker);
const char* const kOutOfOrder = "Data fuori sequenza.";
const char* const kInvalid = "Campo non valido.";
const char* const kDiscard = "Annullo le modifiche?";

// All customers share the same address and VAT number. Only the name, payment terms and
// withholding flag vary.
Customer customerWith(const std::string& name, const std::string& payment = {},
                      bool withholding = false) {
    Customer c;
    c.RAGSOC = name;
    c.DESCR = {name + " S.r.l.", "Ufficio acquisti", "", "", ""};
    c.INDIRIZZO = "Via Roma 1";
    c.LOCALITA = "Milano";
    c.PROVINCIA = "MI";
    c.CAP = "20100";
    c.PIVA = "01234567897";
    c.PAGAMENTO = payment;
    c.RITACC = withholding;
    return c;
}

// An invoice as a test puts it into the file before the editor runs.
struct Stored {
    double number;
    std::string customer;
    // Day/month/year text read by Date::fromDmy. The empty string leaves an invoice undated, which
    // one case relies on.
    std::string date;
    bool deleted = false;
};

// Another instance holds the customer archive in its window for a moment.
class ArchiveHeldElsewhere {
public:
    ~ArchiveHeldElsewhere() { releaser_.join(); }

private:
    // Declared before releaser_, so the archive is already held when the thread starts, and it is
    // destroyed only after the destructor has joined the thread. The thread releases it after 300
    // ms.
    test::OtherInstance other_{"CLIENTI.DBF", os::File::Share::Exclusive};
    std::thread releaser_{[this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other_.release();
    }};
};

class Editor : public ::testing::Test {
protected:
    Editor() {
        Engine::create("CLIENTI", customerSchema());
        p.createInvoiceFile(file);
        setRates(22, 4, 20, false);
    }

    Program p;
    // Initialised from p.folder, so it must stay declared after p.
    const std::string file = p.folder / "fatture";

    InvoiceWindow& window() { return *p.frame->windows().front(); }
    // Selecting the window first makes its invoice table the current work area that is returned.
    WorkArea& invoices() {
        window().select();
        return db().current();
    }
    void newInvoice() { p.frame->commands.newInvoice(window()); }
    void editInvoice() { p.frame->commands.editInvoice(window()); }
    void duplicateInvoice() { p.frame->commands.duplicateInvoice(window()); }

    // The rates go into the invoice file's .CFG as "N" plus the number. The always-withhold flag
    // is written as L.T. or L.F.
    void setRates(int vat, int inps, int withholding, bool always) {
        WRITEPPROSTRING("Vars", "CFG_IVA", "N" + std::to_string(vat), file + ".CFG");
        WRITEPPROSTRING("Vars", "CFG_INPS", "N" + std::to_string(inps), file + ".CFG");
        WRITEPPROSTRING("Vars", "CFG_RA", "N" + std::to_string(withholding), file + ".CFG");
        WRITEPPROSTRING("Vars", "CFG_ART1", always ? "L.T." : "L.F.", file + ".CFG");
    }
    // A customer whose name equals `deleted` is still written, then marked deleted, so it stays in
    // the table but counts as gone.
    static void addCustomers(const std::vector<Customer>& customers,
                             const std::string& deleted = {}) {
        CustomerArchive archive(CustomerArchive::Mode::Exclusive);
        WorkArea& t = archive.table();
        for (const Customer& c : customers) {
            t.append();
            putCustomer(t, c);
            if (c.RAGSOC == deleted) t.markDeleted();
        }
        t.commit();
    }
    void store(const std::vector<Stored>& list) {
        WorkArea& t = invoices();
        for (const Stored& s : list) {
            t.append();
            t.put("NUMERO", s.number);
            t.put("CLIENTE", s.customer);
            t.put("DATA", Date::fromDmy(s.date));
            if (s.deleted) t.markDeleted();
        }
        t.commit();
    }
    // Makes the invoice with this number current, as a click on its row does.
    void selectInvoice(double number) {
        // Stops on the matching record, leaving it current. The test fails when no invoice has
        // that number.
        WorkArea& t = invoices();
        for (t.goTop(); !t.eof(); t.skip())
            if (t.number("NUMERO") == number) return;
        FAIL() << "no invoice " << number;
    }
    // The values a dialog shows.
    static const Value& shown(Dialog& d, int id) { return d.ITEM(id)->value; }
};

// The offered number is one past the last invoice in index order, which sorts by year and then
// number. So 120 of 2023 and 41 of 2024 give 42, and an empty file gives 1. A last number of 999
// is offered again as 999.
TEST_F(Editor, NewInvoiceIsNumberedAfterTheLastInIndexOrder) {
    struct Case {
        std::vector<Stored> stored;
        std::string caption;
    } cases[] = {
        {{}, "Nuova [Fattura n. 1]"},
        // The last is the highest number of the highest year, whatever today's year.
        {{{40, "A", "10/01/2024"}, {41, "A", "20/01/2024"}, {7, "A", "05/05/2023"}},
         "Nuova [Fattura n. 42]"},
        {{{120, "A", "10/01/2023"}, {41, "A", "20/01/2024"}}, "Nuova [Fattura n. 42]"},
        {{{999, "A", "10/01/2024"}}, "Nuova [Fattura n. 999]"},
        // A deleted last invoice's number is given again.
        {{{1, "A", "10/01/2024"}, {2, "A", "11/01/2024"}, {3, "A", "12/01/2024", true}},
         "Nuova [Fattura n. 3]"},
        // An invoice numbered 0 sorts last without being the last issued.
        {{{5, "A", "10/01/2024"}, {0, "A", "11/01/2024"}}, "Nuova [Fattura n. 6]"},
    };
    // Each case gets its own file (numeri1, numeri2, …), so stored invoices never carry over
    // between cases.
    int files = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        p.frame->closeAll();
        p.createInvoiceFile(p.folder / ("numeri" + std::to_string(++files)));
        store(c.stored);
        // The first stored invoice is selected so the test can check that opening and escaping the
        // dialog moves nothing.
        if (!c.stored.empty()) selectInvoice(c.stored.front().number);
        const uint32_t selected = invoices().recno();
        std::string caption;
        // The dialog is escaped untouched, so no discard question follows.
        p.user.expectDialog("FATTURA").inspect([&](Dialog& d) { caption = d.caption; }).escape();
        newInvoice();
        p.user.finish();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(invoices().recno(), selected) << "the selection stays where it was";
    }
}

TEST_F(Editor, NewInvoiceIsWrittenWithTheCustomersDataAndTheFilesRates) {
    addCustomers({customerWith("Bianchi"), customerWith("Rossi", "30 giorni data fattura", true)});
    store({{1, "Bianchi", "02/01/2024"}});
    p.user.expectDialog("FATTURA")
        .inspect([](Dialog& d) {
            // The customer choice starts with a blank entry and lists the archive's names. The
            // invoice date starts at today.
            EXPECT_EQ(d.ITEM(101)->items, (std::vector<std::string>{"", "Bianchi", "Rossi"}));
            EXPECT_EQ(asDate(shown(d, 103)), Date::today());
        })
        .choose(101, std::string("Rossi"))
        .type(104, "12")
        .type(105, "03/01/2024")
        .type(109, "2")
        .type(110, "Consulenza")
        .type(111, "1500,5")
        .type(137, "Chiusura lavori")
        .type(138, "999999,99")
        .press(201);
    newInvoice();
    p.user.finish();

    WorkArea& t = invoices();
    EXPECT_EQ(t.keyCount(), 2u);
    // The saved invoice is the second of two in index order and is left as the current row.
    EXPECT_EQ(t.keyPosition(), 2u) << "the saved invoice is the selected row";
    EXPECT_EQ(t.number("NUMERO"), 2);
    EXPECT_EQ(trimRight(t.text("CLIENTE")), "Rossi");
    EXPECT_EQ(trimRight(t.text("DESCR1")), "Rossi S.r.l.");
    EXPECT_EQ(trimRight(t.text("DESCR2")), "Ufficio acquisti");
    EXPECT_EQ(trimRight(t.text("LOCALITA")), "Milano");
    EXPECT_EQ(t.text("PIVA"), "01234567897");
    EXPECT_EQ(t.date("DATA"), Date::today());
    EXPECT_EQ(t.number("NBOLLA"), 12);
    EXPECT_EQ(t.date("DBOLLA"), Date::ymd(2024, 1, 3));
    EXPECT_EQ(trimRight(t.text("PAGAMENTO")), "30 giorni data fattura");
    // Set because Rossi withholds. DATA stays today, since the typed date went to the delivery
    // date.
    EXPECT_EQ(t.text("RITACC"), kMarker);
    EXPECT_EQ(t.text("SALDATO"), " ");
    EXPECT_EQ(t.number("QUANT01"), 2);
    EXPECT_EQ(trimRight(t.text("DESCR01")), "Consulenza");
    EXPECT_DOUBLE_EQ(t.number("IMPOR01"), 1500.5);
    EXPECT_EQ(trimRight(t.text("DESCR10")), "Chiusura lavori");
    EXPECT_DOUBLE_EQ(t.number("IMPOR10"), 999999.99);
    // These three rates come from the file's settings, 22/4/20, and not from the dialog.
    EXPECT_EQ(t.number("ALIQIVA"), 22);
    EXPECT_EQ(t.number("ALIQINPS"), 4);
    EXPECT_EQ(t.number("ALIQRA"), 20);
    EXPECT_FALSE(t.logical("XML"));
}

TEST_F(Editor, DescriptionsTakeTheFullWidthOfTheirFields) {
    addCustomers({customerWith("Rossi")});
    // Both descriptions are typed three characters too long. The stored text must be exactly the
    // field width (65 and 110), with the excess dropped.
    const std::string long65(65, 'a'), long110(110, 'b');
    p.user.expectDialog("FATTURA")
        .choose(101, std::string("Rossi"))
        .type(110, long65 + "cut")
        .type(137, long110 + "cut")
        .press(201);
    newInvoice();
    p.user.finish();
    EXPECT_EQ(invoices().text("DESCR01"), long65);
    EXPECT_EQ(invoices().text("DESCR10"), long110);
}

// Choosing a customer replaces payment terms typed earlier. The withholding box ends ticked when
// the customer withholds or the file says always: only the false/false case leaves it clear.
TEST_F(Editor, ChoosingACustomerBringsItsTermsAndWithholding) {
    struct Case {
        bool customerWithholds, always;
        bool ticked;
    } cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.customerWithholds << c.always);
        // The archive is recreated for each case so only one Rossi, with this case's flag, exists.
        std::remove("CLIENTI.DBF");
        Engine::create("CLIENTI", customerSchema());
        addCustomers({customerWith("Rossi", "Rimessa diretta", c.customerWithholds)});
        setRates(22, 4, 20, c.always);
        p.user.expectDialog("FATTURA")
            .type(106, "60 giorni data fattura")
            .choose(108, true)
            .choose(101, std::string("Rossi"))
            .inspect([&](Dialog& d) {
                EXPECT_EQ(asText(shown(d, 106)), "Rimessa diretta");
                EXPECT_EQ(asBool(shown(d, 108)), c.ticked);
            })
            .escape()
            .expectMessage(kDiscard, BTN_YES);
        newInvoice();
        p.user.finish();
    }
}

// Ticking paid (107) sets the first payment date (139) to today, and unticking clears it. The
// second date (140) keeps what was typed either way.
TEST_F(Editor, PaidBoxFillsAndEmptiesTheFirstPaymentDateOnly) {
    addCustomers({customerWith("Rossi")});
    p.user.expectDialog("FATTURA")
        .choose(101, std::string("Rossi"))
        .type(140, "05/02/2024")
        .choose(107, true)
        .inspect([](Dialog& d) {
            EXPECT_EQ(asDate(shown(d, 139)), Date::today());
            EXPECT_EQ(asDate(shown(d, 140)), Date::ymd(2024, 2, 5));
        })
        .choose(107, false)
        .inspect([](Dialog& d) {
            EXPECT_TRUE(asDate(shown(d, 139)).empty());
            EXPECT_EQ(asDate(shown(d, 140)), Date::ymd(2024, 2, 5));
        })
        .choose(107, true)
        .press(201);
    newInvoice();
    p.user.finish();
    EXPECT_EQ(invoices().text("SALDATO"), kMarker);
    EXPECT_EQ(invoices().date("DATAPAG"), Date::today());
    EXPECT_EQ(invoices().date("DATAPAG2"), Date::ymd(2024, 2, 5));
}

// Checks run in dialog order and stop at the first failure, which keeps focus. With no customer,
// the customer is reported even though the date and amount are also bad. 123456789 is refused as
// too large.
TEST_F(Editor, ConfirmChecksTheFieldsInOrderAndKeepsTheDialog) {
    addCustomers({customerWith("Rossi")});
    struct Case {
        std::string customer, date, deliveryDate, amount;
        std::string message;
        int focused; // the id of the field that failed
    } cases[] = {
        {"", "31/02/2024", "", "123456789", kInvalid, 101},
        {"Rossi", "31/02/2024", "", "", "Data non valida.", 103},
        {"Rossi", "01/03/2024", "30/02/2024", "", "Data non valida.", 105},
        {"Rossi", "01/03/2024", "", "123456789", "Numero troppo grande.", 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " " + std::to_string(c.focused));
        int focused = 0;
        auto& script = p.user.expectDialog("FATTURA");
        if (!c.customer.empty()) script.choose(101, c.customer);
        script.type(110, "Consulenza")
            .type(103, c.date)
            .type(105, c.deliveryDate)
            .type(111, c.amount)
            .press(201)
            .expectMessage(c.message)
            .inspect([&](Dialog& d) { focused = d.controls()[static_cast<size_t>(*d.focus())].id; })
            .escape()
            .expectMessage(kDiscard, BTN_YES);
        newInvoice();
        p.user.finish();
        EXPECT_EQ(focused, c.focused);
        // No failed confirmation wrote an invoice.
        EXPECT_EQ(invoices().keyCount(), 0u);
    }
    // An invoice without a date (left so by another program) must get one.
    store({{1, "Rossi", ""}});
    p.user.expectDialog("FATTURA").press(201).expectMessage(kInvalid).escape();
    editInvoice();
    p.user.finish();
}

// Refused on the 14th, accepted on the 15th: a date equal to the last invoice's date is allowed.
// After the refusal the dialog reopens with the number and everything typed intact.
TEST_F(Editor, NewInvoiceMayNotPrecedeTheLastOne) {
    addCustomers({customerWith("Rossi")});
    store({{1, "Rossi", "15/03/2024"}});
    // The day before: refused, and the dialog comes back as it was typed.
    p.user.expectDialog("FATTURA")
        .choose(101, std::string("Rossi"))
        .type(103, "14/03/2024")
        .type(110, "Consulenza")
        .press(201)
        .expectMessage(kOutOfOrder)
        .expectDialog("FATTURA")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.caption, "Nuova [Fattura n. 2]");
            EXPECT_EQ(asDate(shown(d, 103)), Date::ymd(2024, 3, 14));
            EXPECT_EQ(trimRight(asText(shown(d, 110))), "Consulenza");
            EXPECT_EQ(asText(shown(d, 101)), "Rossi");
        })
        .type(103, "15/03/2024")
        .press(201);
    newInvoice();
    p.user.finish();
    EXPECT_EQ(invoices().keyCount(), 2u);
    EXPECT_EQ(invoices().date("DATA"), Date::ymd(2024, 3, 15));
    EXPECT_EQ(trimRight(invoices().text("DESCR01")), "Consulenza");
}

// An edited date must lie within its neighbours' dates, ends included. For invoice 5, 10/03 and
// 20/03 pass while 09/03 and 21/03 fail. The last invoice (6) has no upper bound and the first (4)
// has no lower bound.
TEST_F(Editor, EditedInvoiceStaysBetweenItsNeighbours) {
    // Invoices with the customer's (blank) address and the file's rates: no questions.
    addCustomers({Customer{.RAGSOC = "Rossi"}});
    // With zero rates and a blank customer address matching the stored invoices, confirming asks
    // neither update question.
    setRates(0, 0, 0, false);
    store({{4, "Rossi", "10/03/2024"}, {5, "Rossi", "15/03/2024"}, {6, "Rossi", "20/03/2024"}});
    struct Case {
        double number;
        std::string date;
        bool accepted;
    } cases[] = {
        {5, "10/03/2024", true},  {5, "20/03/2024", true}, {5, "09/03/2024", false},
        {5, "21/03/2024", false}, {6, "31/12/2024", true}, {6, "14/03/2024", false},
        {4, "01/01/2024", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        selectInvoice(c.number);
        const Date before = invoices().date("DATA");
        auto& script = p.user.expectDialog("FATTURA")
                           .inspect([&](Dialog& d) {
                               EXPECT_EQ(d.caption, "Modifica [Fattura n. " +
                                                        std::to_string(int(c.number)) + "]");
                           })
                           .type(103, c.date)
                           .press(201);
        if (!c.accepted)
            script.expectMessage(kOutOfOrder)
                .expectDialog("FATTURA")
                .escape()
                .expectMessage(kDiscard, BTN_YES);
        editInvoice();
        p.user.finish();
        selectInvoice(c.number);
        EXPECT_EQ(invoices().date("DATA"), c.accepted ? Date::fromDmy(c.date) : before);
        // Put the date back for the next case.
        invoices().put("DATA", before);
        invoices().commit();
    }
}

TEST_F(Editor, EditAsksBeforeRefreshingTheAddressFromTheArchive) {
    addCustomers({customerWith("Rossi"), customerWith("Verdi")});
    p.user.expectDialog("FATTURA").choose(101, std::string("Rossi")).press(201);
    newInvoice();
    p.user.expectDialog("FATTURA")
        .choose(101, std::string("Verdi"))
        .type(103, Date::today().dmy())
        .press(201);
    newInvoice();
    p.user.finish();

    // Rossi moves; Verdi leaves the archive.
    {
        CustomerArchive archive(CustomerArchive::Mode::Exclusive);
        Customer moved = *archive.findByName("Rossi");
        moved.INDIRIZZO = "Corso Como 9";
        putCustomer(archive.table(), moved);
        archive.findByName("Verdi");
        archive.table().markDeleted();
        archive.table().commit();
    }
    struct Case {
        int answer;
        std::string address;
    } cases[] = {{BTN_CANCEL, "Via Roma 1"}, {BTN_OK, "Corso Como 9"}};
    for (const Case& c : cases) {
        selectInvoice(1);
        p.user.expectDialog("FATTURA")
            .type(110, "Modificata")
            .press(201)
            .expectMessage("Aggiorno i dati del cliente?", c.answer);
        editInvoice();
        p.user.finish();
        EXPECT_EQ(trimRight(invoices().text("INDIRIZZO")), c.address);
        EXPECT_EQ(trimRight(invoices().text("DESCR01")), "Modificata");
    }
    // Unchanged now: no question.
    selectInvoice(1);
    // The address now matches the archive, so confirming asks nothing.
    p.user.expectDialog("FATTURA").type(110, "Ancora").press(201);
    editInvoice();
    p.user.finish();

    // The customer that left shows no choice; a customer must be chosen again,
    // and one not in the archive blanks the address only if the person agrees.
    selectInvoice(2);
    // The deleted customer's name still shows but is not a valid choice, so confirming fails until
    // a listed customer is chosen.
    p.user.expectDialog("FATTURA")
        .inspect([](Dialog& d) { EXPECT_EQ(asText(shown(d, 101)), "Verdi"); })
        .press(201)
        .expectMessage(kInvalid)
        .choose(101, std::string("Rossi"))
        .press(201)
        .expectMessage("Aggiorno i dati del cliente?", BTN_OK);
    editInvoice();
    p.user.finish();
    EXPECT_EQ(trimRight(invoices().text("CLIENTE")), "Rossi");
    EXPECT_EQ(trimRight(invoices().text("DESCR1")), "Rossi S.r.l.");
}

// Cancel keeps the invoice's old rates 20/2 and OK takes 22/4. The withholding rate is 20 in both
// files, so it never changes. Once the rates match, confirming asks nothing.
TEST_F(Editor, EditAsksBeforeTakingTheFilesNewRates) {
    addCustomers({customerWith("Rossi")});
    setRates(20, 2, 20, false);
    p.user.expectDialog("FATTURA").choose(101, std::string("Rossi")).press(201);
    newInvoice();
    p.user.finish();
    setRates(22, 4, 20, false);
    struct Case {
        int answer;
        double vat, inps;
    } cases[] = {{BTN_CANCEL, 20, 2}, {BTN_OK, 22, 4}};
    for (const Case& c : cases) {
        p.user.expectDialog("FATTURA").press(201).expectMessage("Aggiorno le aliquote?", c.answer);
        editInvoice();
        p.user.finish();
        EXPECT_EQ(invoices().number("ALIQIVA"), c.vat);
        EXPECT_EQ(invoices().number("ALIQINPS"), c.inps);
        EXPECT_EQ(invoices().number("ALIQRA"), 20);
    }
    p.user.expectDialog("FATTURA").press(201);
    editInvoice();
    p.user.finish();
}

// A duplicate gets the next number, today's date, no delivery note, no payment dates and no paid
// or exported flags. It keeps the customer, the CEE box, payment terms, withholding and the lines.
TEST_F(Editor, DuplicateOfAPaidExportedInvoiceIsANewUnpaidOne) {
    addCustomers({customerWith("Rossi", "Rimessa diretta")});
    p.user.expectDialog("FATTURA")
        .choose(101, std::string("Rossi"))
        .choose(102, true)
        .type(103, "10/01/2024")
        .type(104, "7")
        .type(105, "09/01/2024")
        .choose(107, true)
        .choose(108, true)
        .type(140, "11/01/2024")
        .type(109, "3")
        .type(110, "Consulenza")
        .type(111, "100")
        .press(201);
    newInvoice();
    p.user.finish();
    // The XML mark is set straight in the table, since the dialog has no control for it.
    invoices().put("XML", true);
    invoices().commit();

    p.user.expectDialog("FATTURA")
        .inspect([](Dialog& d) {
            EXPECT_EQ(d.caption, "Nuova [Fattura n. 2]");
            EXPECT_EQ(asDate(shown(d, 103)), Date::today());
            EXPECT_FALSE(asBool(shown(d, 107)));
            EXPECT_TRUE(asDate(shown(d, 139)).empty());
            EXPECT_TRUE(asDate(shown(d, 140)).empty());
            EXPECT_EQ(asNumber(shown(d, 104)), 0);
        })
        .press(201);
    duplicateInvoice();
    p.user.finish();

    WorkArea& t = invoices();
    EXPECT_EQ(t.keyPosition(), 2u);
    EXPECT_EQ(t.number("NUMERO"), 2);
    EXPECT_EQ(trimRight(t.text("CLIENTE")), "Rossi");
    EXPECT_TRUE(t.logical("CEE"));
    EXPECT_EQ(t.date("DATA"), Date::today());
    EXPECT_EQ(t.number("NBOLLA"), 0);
    EXPECT_TRUE(t.date("DBOLLA").empty());
    EXPECT_EQ(trimRight(t.text("PAGAMENTO")), "Rimessa diretta");
    EXPECT_EQ(t.text("SALDATO"), " ");
    EXPECT_EQ(t.text("RITACC"), kMarker);
    EXPECT_TRUE(t.date("DATAPAG").empty());
    EXPECT_TRUE(t.date("DATAPAG2").empty());
    EXPECT_EQ(t.number("QUANT01"), 3);
    EXPECT_EQ(trimRight(t.text("DESCR01")), "Consulenza");
    EXPECT_EQ(t.number("IMPOR01"), 100);
    EXPECT_FALSE(t.logical("XML"));
}

// 202 is the cancel button.
TEST_F(Editor, CancelAsksOnlyAfterAChange) {
    addCustomers({customerWith("Rossi")});
    // Untouched: closes at once, by button or Esc.
    p.user.expectDialog("FATTURA").press(202);
    newInvoice();
    p.user.expectDialog("FATTURA").escape();
    newInvoice();
    // Changed: No goes back to the dialog, Yes leaves without writing.
    p.user.expectDialog("FATTURA")
        .type(110, "Consulenza")
        .press(202)
        .expectMessage(kDiscard, BTN_NO)
        .inspect([](Dialog& d) { EXPECT_FALSE(d.ended()); })
        .escape()
        .expectMessage(kDiscard, BTN_YES);
    newInvoice();
    p.user.finish();
    EXPECT_EQ(invoices().keyCount(), 0u);
}

TEST_F(Editor, OpeningAndSavingWaitWhileAnotherInstanceHoldsTheArchive) {
    addCustomers({customerWith("Rossi")});
    // The archive is held while the dialog opens. emplace() destroys that holder first, which
    // waits for its release, then holds the archive again while the invoice is saved. This gives
    // the two busy waits counted below.
    std::optional<ArchiveHeldElsewhere> held(std::in_place);
    p.user.expectDialog("FATTURA")
        .inspect([&](Dialog&) { held.emplace(); })
        .choose(101, std::string("Rossi"))
        .press(201);
    newInvoice();
    p.user.finish();
    held.reset();
    const std::string busy = "open Attendere: E' in corso un'operazione di sistema...";
    EXPECT_EQ(std::count(p.user.waitLog.begin(), p.user.waitLog.end(), busy), 2);
    EXPECT_EQ(invoices().keyCount(), 1u);
    EXPECT_EQ(trimRight(invoices().text("DESCR1")), "Rossi S.r.l.");
}

// The file has no invoice, so the edit command must do nothing, not even beep.
TEST_F(Editor, EditWithoutAnInvoiceDoesNothing) {
    editInvoice();
    p.user.finish();
    EXPECT_TRUE(p.user.beeps.empty());
}

} // namespace
} // namespace vardo
