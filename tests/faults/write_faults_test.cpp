// Every write path of the program, failed at each of its file steps in turn:
// an I/O error, a full disk, a write cut short, the process killed right
// there. What is left on disk is the old state or the new one, never a
// mixture, and a step that fails shows the error handler's message naming
// the file. A new write path adds its row to the table.

#include "invoice/invoice_file.h"
#include "common/error.h"
#include "common/settings.h"
#include "common/window.h"
#include "einvoice/exported_mark.h"
#include "invoice/paid.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/upgrade.h"
#include "store/utilities.h"
#include "support/program.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vardo::test {
namespace {

using os::Fault;
using os::FileStep;

// Counts the file steps from its creation on and makes the k-th one fail.
class FaultAt {
public:
    FaultAt(int k, Fault fault)
        : previous_(os::setFaultPlan([this, k, fault](FileStep step, const std::string&) {
              kinds_.push_back(step);
              return ++steps_ == k ? fault : Fault::None;
          })) {}
    ~FaultAt() { os::setFaultPlan(std::move(previous_)); }
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
    int steps() const { return steps_; }
    // The kind of every step seen, in order.
    const std::vector<FileStep>& kinds() const { return kinds_; }

private:
    int steps_ = 0;
    std::vector<FileStep> kinds_;
    os::FaultPlan previous_;
};

// A table as a reader sees it: its fields, then every record's bytes with
// its deletion flag; "refused" and why when it does not open.
std::string tableState(const std::string& file) {
    std::string state;
    try {
        db().open(true, file, "STATE", true, true);
        WorkArea& a = db().current();
        size_t length = 1;
        for (const FieldDesc& f : a.structure()) {
            state += f.name + ' ' + f.type + std::to_string(f.width) + ',' +
                     std::to_string(f.decimals) + ' ';
            length += static_cast<size_t>(f.width);
        }
        for (uint32_t r = 1; r <= a.recordCount(); ++r) {
            a.goTo(r);
            state += '\n' + std::string(a.record().bytes(), length);
        }
    } catch (const VardoError& e) {
        state = "refused: " + ERRORMESSAGE(e);
    }
    db().closeAll();
    return state;
}

std::string fileState(const std::string& path) {
    return os::exists(path) ? readFileBytes(path) : std::string("missing");
}

// An invoice file with three invoices, the second one marked deleted, every
// table closed.
void threeInvoices(Program& p) {
    p.createInvoiceFile(p.folder / "FATTURE");
    Program::appendInvoice(1, "ROSSI", "02/01/2025", 100);
    Program::appendInvoice(2, "VERDI", "03/01/2025", 200);
    Program::appendInvoice(3, "BIANCHI", "04/01/2025", 300);
    db().current().goTo(2);
    db().current().markDeleted();
    p.frame->closeAll();
}

// The invoice file of an older program: no XML field, the customer 30 wide.
void olderInvoiceFile(Program& p) {
    threeInvoices(p);
    Schema older;
    for (FieldDesc f : invoiceSchema()) {
        if (f.name == "XML") continue;
        if (f.name == "CLIENTE") f.width = 30;
        older.push_back(f);
    }
    Engine::create(p.folder / "VECCHIO", older);
    DBOPEN(true, p.folder / "VECCHIO", "", false, false);
    DBOPEN(true, p.folder / "FATTURE", "", false, false);
    for (db().current().goTop(); !db().current().eof(); db().current().skip()) {
        const std::string customer = db().current().text("CLIENTE");
        db().select("VECCHIO");
        DBAPP();
        db().current().put("CLIENTE", customer);
        db().select("FATTURE");
    }
    CLOSEALL();
}

void onRecord(uint32_t r) {
    DBOPEN(true, "FATTURE", "", false, false);
    db().current().goTo(r);
}

struct WritePath {
    const char* name;
    std::function<void(Program&)> setup;
    std::function<void(Program&)> step; // raises what goes wrong, as the program's guarded step sees it
    std::function<std::string(Program&)> state;
    std::vector<std::string> named; // one of these is in the message of a failed step
    // An overwrite in place allocates nothing: it cannot find the disk full halfway.
    bool extendsFiles = true;
};

const std::vector<WritePath>& writePaths() {
    static const std::vector<WritePath> paths = {
        {"record write", threeInvoices,
         [](Program&) {
             onRecord(3);
             db().current().put("CLIENTE", std::string("GIALLI"));
             db().current().commit();
         },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}, false},
        {"append", threeInvoices,
         [](Program&) {
             DBOPEN(true, "FATTURE", "", true, false);
             DBAPP();
             db().current().commit();
         },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}},
        // A new invoice or customer, as the editors save it.
        {"whole record append", threeInvoices,
         [](Program&) {
             DBOPEN(true, "FATTURE", "", true, false);
             db().current().appendRecord({{"NUMERO", 4.0}, {"CLIENTE", std::string("GIALLI")}});
             db().current().commit();
         },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}},
        {"pack on open", threeInvoices, [](Program& p) { openInvoiceTable(p.folder / "FATTURE", "FATTURE"); },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}},
        {"schema upgrade", olderInvoiceFile,
         [](Program& p) {
             if (!MODITAB(p.folder / "VECCHIO", invoiceSchema())) throw StepAbandoned{};
         },
         [](Program& p) { return tableState(p.folder / "VECCHIO.DBF"); }, {"VECCHIO", "TEMPDBF_"}},
        {"settings file", threeInvoices,
         [](Program& p) {
             SettingsScope scope;
             scope.load(p.folder / "FATTURE.CFG");
             scope.set("CFG_IVA", 22.0);
             scope.set("CFG_INPS", 4.0);
             SAVEINI("CFG_*", p.folder / "FATTURE.CFG");
         },
         [](Program& p) { return fileState(p.folder / "FATTURE.CFG"); }, {"FATTURE.CFG"}},
        {"file copy", threeInvoices,
         [](Program& p) { copyInvoiceFiles(p.folder / "FATTURE", p.folder / "COPIA"); },
         // The copy is an invoice file only once both files are there.
         [](Program& p) {
             return invoiceFileComplete(p.folder / "COPIA")
                        ? fileState(p.folder / "COPIA.DBF") + fileState(p.folder / "COPIA.CFG")
                        : std::string("no copy");
         },
         {"COPIA", "FATTURE"}},
        {"paid toggle", threeInvoices,
         [](Program&) {
             onRecord(1);
             Window w;
             SALDATO(w);
         },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}, false},
        {"exported toggle", threeInvoices,
         [](Program&) {
             onRecord(3);
             Window w;
             XML(w);
         },
         [](Program& p) { return tableState(p.folder / "FATTURE.DBF"); }, {"FATTURE"}, false},
    };
    return paths;
}

const char* stepName(FileStep s) {
    switch (s) {
    case FileStep::Write: return "write";
    case FileStep::Rename: return "rename";
    case FileStep::Truncate: return "truncate";
    case FileStep::Sync: return "sync";
    }
    return "?";
}

const char* faultName(Fault f) {
    switch (f) {
    case Fault::IoError: return "I/O error";
    case Fault::DiskFull: return "disk full";
    case Fault::ShortWrite: return "short write";
    case Fault::Stop: return "killed";
    default: return "none";
    }
}

enum class Outcome { Completed, Abandoned, ProgramEnded };

// Runs the step as the program's guarded step does.
Outcome runGuarded(const WritePath& path, Program& p) {
    try {
        return guarded([&] { path.step(p); }) ? Outcome::Completed : Outcome::Abandoned;
    } catch (const ProgramEnd&) {
        return Outcome::ProgramEnded; // the handler ended the program after its report
    }
}

class WriteFaults : public ::testing::TestWithParam<size_t> {};

TEST_P(WriteFaults, LeaveTheOldStateOrTheNewOne) {
    const WritePath& path = writePaths()[GetParam()];
    std::string before, after;
    int steps = 0;
    std::vector<FileStep> kinds;
    {
        Program p;
        path.setup(p);
        before = path.state(p);
        p.user.answerEveryMessage(); // what a step that completes says is not the point here
        FaultAt none(0, Fault::None);
        ASSERT_EQ(runGuarded(path, p), Outcome::Completed);
        CLOSEALL();
        steps = none.steps();
        kinds = none.kinds();
        after = path.state(p);
    }
    ASSERT_NE(before, after) << path.name << " changes nothing";
    ASSERT_GT(steps, 0) << path.name << " writes nothing through the platform layer";

    std::vector<Fault> faults = {Fault::IoError, Fault::DiskFull, Fault::Stop};
    if (path.extendsFiles) faults.push_back(Fault::ShortWrite);
    for (Fault fault : faults) {
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE(std::string(path.name) + ", " + faultName(fault) + " at file step " +
                         std::to_string(k) + " of " + std::to_string(steps) + " (" +
                         stepName(kinds[static_cast<size_t>(k - 1)]) + ")");
            Program p;
            path.setup(p);
            if (fault == Fault::Stop) {
                std::fflush(nullptr);
                const pid_t child = fork();
                if (child == 0) {
                    FaultAt stop(k, fault);
                    runGuarded(path, p);
                    _exit(0);
                }
                int status = 0;
                waitpid(child, &status, 0);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            } else {
                p.user.answerEveryMessage();
                Outcome outcome;
                {
                    FaultAt fail(k, fault);
                    outcome = runGuarded(path, p);
                }
                try {
                    CLOSEALL();
                } catch (const VardoError&) {
                }
                // A disk that fails a write or a sync is the disk's fault: a
                // message, the step given up, the program going on.
                EXPECT_NE(outcome, Outcome::ProgramEnded);
                if (outcome != Outcome::Completed) {
                    ASSERT_FALSE(p.user.messages.empty()) << "a failed step shows why";
                    bool names = false;
                    for (const std::string& n : path.named)
                        names = names || p.user.messages.back().find(n) != std::string::npos;
                    EXPECT_TRUE(names) << p.user.messages.back();
                }
            }
            const std::string now = path.state(p);
            EXPECT_TRUE(now == before || now == after) << "left on disk:\n" << now;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWritePath, WriteFaults,
                         ::testing::Range<size_t>(0, writePaths().size()),
                         [](const auto& info) {
                             std::string name = writePaths()[info.param].name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

} // namespace
} // namespace vardo::test
