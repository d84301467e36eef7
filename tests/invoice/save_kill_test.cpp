// A program killed while it saves new invoices: another reader of the table
// (python3-dbfread) must find the invoices it had, or those and the new one
// whole, never a blank or half-filled row.

#include "app/invoice_window.h"
#include "common/settings.h"
#include "shell/fixtures.h"
#include "support/program.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vardo {
namespace {

using test::Program;

constexpr int kStoredInvoices = 30;

// In a child process: opens the invoice file and saves one new invoice after
// another until it is killed, writing a byte to `progress` after each save.
[[noreturn]] void saveUntilKilled(Program& p, const std::string& file, int progress) {
    try {
        p.frame->commands.openPath(*p.frame, file, {});
        InvoiceWindow& window = *p.frame->windows().front();
        for (;;) {
            p.user.expectDialog("FATTURA")
                .choose(101, std::string("CLIENTE 0007 S.R.L."))
                .type(109, "2")
                .type(110, "Consulenza professionale")
                .type(111, "250")
                .press(201);
            p.frame->commands.newInvoice(window);
            if (write(progress, "s", 1) != 1) _exit(3);
        }
    } catch (...) {
        _exit(2);
    }
}

TEST(SavingKilled, LeavesTheOldInvoicesOrTheNewOneWhole) {
    Program p;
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
            EXPECT_EQ(r.at("CLIENTE"), "CLIENTE 0007 S.R.L.");
            EXPECT_EQ(r.at("INDIRIZZO"), "Via Roma 8");
            EXPECT_EQ(r.at("QUANT01"), "2");
            EXPECT_EQ(r.at("DESCR01"), "Consulenza professionale");
            EXPECT_EQ(r.at("IMPOR01"), "250.0");
            EXPECT_EQ(r.at("ALIQIVA"), "22");
        }
        before = records.size();
    }
}

} // namespace
} // namespace vardo
