// A new invoice reaches the file whole or not at all: a program killed while
// it saves, or a disk that fills up under it, leaves another reader of the
// table (python3-dbfread) the invoices it had, or those and the new one whole,
// never a blank or half-filled row.

#include "app/invoice_window.h"
#include "common/format.h"
#include "common/settings.h"
#include "platform/os.h"
#include "shell/fixtures.h"
#include "store/engine.h"
#include "support/program.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vardo {
namespace {

using test::Program;
using test::readFileBytes;

constexpr int kStoredInvoices = 30;
const char* const kCustomer = "CLIENTE 0007 S.R.L.";

// An invoice file of kStoredInvoices invoices and a small customer archive.
std::string writeFiles(Program& p) {
    const std::string file = p.folder / "fatture";
    std::vector<test::FixtureInvoice> stored;
    for (int i = 1; i <= kStoredInvoices; ++i)
        stored.push_back({.number = double(i),
                          .customer = "Rossi",
                          .date = Date::ymd(2024, 1, i),
                          .amount = 10});
    test::writeInvoiceFile(file, stored);
    test::writeCustomerArchive(p.folder / "CLIENTI", 20);
    WRITEPPROSTRING("Vars", "CFG_IVA", "N22", file + ".CFG");
    return file;
}

// The person's part of one new invoice.
void typeInvoice(test::ScriptedUser& user) {
    user.expectDialog("FATTURA")
        .choose(101, std::string(kCustomer))
        .type(109, "2")
        .type(110, "Consulenza professionale")
        .type(111, "250")
        .press(201);
}

// In a child process: opens the invoice file and saves one new invoice after
// another until it is killed, writing a byte to `progress` after each save.
[[noreturn]] void saveUntilKilled(Program& p, const std::string& file, int progress) {
    try {
        p.frame->commands.openPath(*p.frame, file, {});
        InvoiceWindow& window = *p.frame->windows().front();
        for (;;) {
            typeInvoice(p.user);
            p.frame->commands.newInvoice(window);
            if (write(progress, "s", 1) != 1) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
}

TEST(SavingKilled, LeavesTheOldInvoicesOrTheNewOneWhole) {
    Program p;
    const std::string file = writeFiles(p);

    std::mt19937 pick(12345);
    size_t before = kStoredInvoices;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            saveUntilKilled(p, file, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        char saved;
        ASSERT_EQ(read(pipeEnds[0], &saved, 1), 1) << "the child saved nothing";
        // Somewhere inside one of the next saves.
        std::this_thread::sleep_for(std::chrono::microseconds(pick() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        const std::vector<test::DiskRecord> records =
            test::readTableOnDisk(p.folder / "FATTURE.DBF");
        ASSERT_GT(records.size(), before) << "at least the first save is on the file";
        for (size_t i = kStoredInvoices; i < records.size(); ++i) {
            const test::DiskRecord& r = records[i];
            EXPECT_EQ(r.at("NUMERO"), std::to_string(i + 1));
            EXPECT_EQ(r.at("CLIENTE"), kCustomer);
            EXPECT_EQ(r.at("INDIRIZZO"), "Via Roma 8");
            EXPECT_EQ(r.at("QUANT01"), "2");
            EXPECT_EQ(r.at("DESCR01"), "Consulenza professionale");
            EXPECT_EQ(r.at("IMPOR01"), "250.0");
            EXPECT_EQ(r.at("ALIQIVA"), "22");
        }
        before = records.size();
    }
}

TEST(SavingOnAFullDisk, ShowsTheMessageAndTheDialogAgainWithNothingWritten) {
    Program p;
    const std::string file = writeFiles(p);
    const std::string table = p.folder / "FATTURE.DBF";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk fills up: no file may grow by a whole invoice any more.
        try {
            p.frame->commands.openPath(*p.frame, file, {});
            InvoiceWindow& window = *p.frame->windows().front();
            const rlimit limit{readFileBytes(table).size() + 600, RLIM_INFINITY};
            std::signal(SIGXFSZ, SIG_IGN);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
            typeInvoice(p.user);
            p.user.expectMessage("Spazio sul disco " + table + " insufficiente.")
                .expectDialog("FATTURA")
                .inspect([](Dialog& d) {
                    if (trimRight(asText(d.ITEM(110)->value)) != "Consulenza professionale")
                        _exit(4);
                })
                .escape()
                .expectMessage("Annullo le modifiche?", BTN_YES);
            p.frame->commands.newInvoice(window);
            p.user.finish();
            window.select();
            _exit(::testing::Test::HasFailure()                  ? 1
                  : db().current().keyCount() == kStoredInvoices ? 0
                                                                 : 5);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto records = test::readTableOnDisk(table);
    EXPECT_EQ(records.size(), size_t(kStoredInvoices));
    for (const auto& r : records) EXPECT_EQ(r.at("CLIENTE"), "Rossi");

    // Once there is room again the file takes the invoice as usual.
    p.frame->commands.openPath(*p.frame, file, {});
    typeInvoice(p.user);
    p.frame->commands.newInvoice(*p.frame->windows().front());
    p.user.finish();
    const auto after = test::readTableOnDisk(table);
    ASSERT_EQ(after.size(), size_t(kStoredInvoices + 1));
    EXPECT_EQ(after.back().at("CLIENTE"), kCustomer);
    EXPECT_EQ(after.back().at("NUMERO"), std::to_string(kStoredInvoices + 1));
}

TEST(SavingWhenTheSyncFindsTheDiskFull, KeepsTheNewInvoiceOnceAndClosesTheDialog) {
    Program p;
    const std::string file = writeFiles(p);
    const std::string table = p.folder / "FATTURE.DBF";
    p.frame->commands.openPath(*p.frame, file, {});
    // The invoice reaches the file; the sync that should make it durable finds
    // the disk full, as a network or delayed-allocation file system reports it.
    p.user.expectDialog("FATTURA")
        .choose(101, std::string(kCustomer))
        .type(110, "Consulenza professionale")
        .press(201)
        .expectMessage("Spazio sul disco " + table + " insufficiente.");
    os::FaultPlan before = os::setFaultPlan([](os::FileStep step, const std::string& path) {
        return step == os::FileStep::Sync && upper(path).ends_with("FATTURE.DBF") ? os::Fault::DiskFull
                                                                                 : os::Fault::None;
    });
    p.frame->commands.newInvoice(*p.frame->windows().front());
    os::setFaultPlan(std::move(before));
    p.user.finish();
    const auto records = test::readTableOnDisk(table);
    ASSERT_EQ(records.size(), size_t(kStoredInvoices + 1));
    EXPECT_EQ(records.back().at("CLIENTE"), kCustomer);
}

TEST(EditingOnAFullDisk, KeepsTheOldInvoiceAfterTheChangeIsGivenUp) {
    Program p;
    const std::string file = writeFiles(p);
    const std::string table = p.folder / "FATTURE.DBF";
    p.frame->commands.openPath(*p.frame, file, {});
    InvoiceWindow& window = *p.frame->windows().front();
    os::FaultPlan full = [](os::FileStep, const std::string& path) {
        return upper(path).ends_with("FATTURE.DBF") ? os::Fault::DiskFull : os::Fault::None;
    };
    p.user.expectDialog("FATTURA")
        .choose(101, std::string(kCustomer))
        .type(110, "Modificata")
        .inspect([&](Dialog&) { full = os::setFaultPlan(std::move(full)); })
        .press(201)
        .expectMessage("Aggiorno i dati del cliente?", BTN_CANCEL)
        .expectMessage("Aggiorno le aliquote?", BTN_CANCEL)
        .expectMessage("Spazio sul disco " + table + " insufficiente.")
        .expectDialog("FATTURA")
        .inspect([&](Dialog&) { full = os::setFaultPlan(std::move(full)); })
        .escape()
        .expectMessage("Annullo le modifiche?", BTN_YES);
    p.frame->commands.editInvoice(window);
    p.user.finish();
    // Moving on writes nothing of the change the person gave up.
    window.select();
    db().current().goTop();
    p.frame->closeAll();
    for (const auto& r : test::readTableOnDisk(table)) EXPECT_NE(r.at("DESCR01"), "Modificata");
}

} // namespace
} // namespace vardo
