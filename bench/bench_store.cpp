// The table engine on invoice files of 1,000, 10,000 and 100,000 invoices:
// what opening an invoice file costs (exclusive open, pack, index), a full pass
// over every line field as the grid and reports read them, a view build, and
// the two reports (search by description, totals per customer) made whole.

#include "invoice/invoice_file.h"
#include "cli/console.h"
#include "cli/list_command.h"
#include "common/settings.h"
#include "common/ui.h"
#include "invoice/reports.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace vardo;
namespace fs = std::filesystem;


std::string folder() {
    static const std::string path = [] {
        std::string p =
            (fs::temp_directory_path() / ("vardo-bench-" + std::to_string(getpid()))).string();
        fs::create_directories(p);
        setUserInterface(new ConsoleUserInterface); // nobody looks at the wait boxes
        run().ACS_TEMP = p + "/";
        return p;
    }();
    return path;
}

// An invoice file of n invoices over ten years, three lines each; every
// hundredth one marked deleted when asked. Made once per size.
std::string invoiceFile(int n, bool withDeleted) {
    static std::map<std::pair<int, bool>, std::string> made;
    auto& path = made[{n, withDeleted}];
    if (!path.empty()) return path;
    path = folder() + "/F" + std::to_string(n) + (withDeleted ? "D" : "");
    DBGEN(path, invoiceSchema());
    DBOPEN(true, path, "MAKE", false, false);
    WorkArea& a = db().current();
    for (int i = 0; i < n; ++i) {
        DBAPP();
        a.put("NUMERO", static_cast<double>(i % 999 + 1));
        a.put("DATA", Date::ymd(2015 + i % 10, 1 + i % 12, 1 + i % 28));
        a.put("CLIENTE", "CLIENTE " + std::to_string(i % 500));
        a.put("SALDATO", std::string(i % 3 ? "\xFB" : " "));
        for (int line = 1; line <= 3; ++line) {
            char n2[3];
            std::snprintf(n2, sizeof n2, "%02d", line);
            a.put(std::string("QUANT") + n2, static_cast<double>(line));
            a.put(std::string("DESCR") + n2, std::string("Consulenza tecnica, riga ") + n2);
            a.put(std::string("IMPOR") + n2, 100.0 * line + i % 100);
        }
        if (withDeleted && i % 100 == 0) a.markDeleted();
    }
    DBCLOSE();
    return path;
}

void openPackIndex(const std::string& path) {
    openInvoiceTable(path, "");
}

void BM_OpenPackIndex(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        openPackIndex(path);
        DBCLOSE();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenPackIndex)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same when one invoice in a hundred was deleted since the last open, so
// that the pack really rewrites the file.
void BM_OpenPackIndexWithDeleted(benchmark::State& state) {
    const std::string master = invoiceFile(static_cast<int>(state.range(0)), true) + ".DBF";
    const std::string path = folder() + "/WORK";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(master, path + ".DBF", fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        openPackIndex(path);
        DBCLOSE();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenPackIndexWithDeleted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_ReadEveryLineField(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    openPackIndex(path);
    WorkArea& a = db().current();
    std::vector<int> fields;
    for (int line = 1; line <= 10; ++line) {
        char n2[3];
        std::snprintf(n2, sizeof n2, "%02d", line);
        for (const char* prefix : {"QUANT", "DESCR", "IMPOR"})
            fields.push_back(a.fieldPos(std::string(prefix) + n2));
    }
    for (auto _ : state) {
        double total = 0;
        for (a.goTop(); !a.eof(); a.skip(1))
            for (int pos : fields) {
                Value v = a.get(pos);
                total += asNumber(v);
                benchmark::DoNotOptimize(v);
            }
        benchmark::DoNotOptimize(total);
    }
    DBCLOSE();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadEveryLineField)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The totals report's view: paid invoices grouped by customer name.
void BM_ViewBuild(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    openPackIndex(path);
    for (auto _ : state) {
        DBSETVIEW(
            [](const Record& r) { return r.number("NUMERO") > 0 && r.text("SALDATO") != " "; },
            "UPPER( FIELD -> cliente )");
        DBCLEARVIEW();
    }
    DBCLOSE();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewBuild)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A search by description that every invoice meets, so that the whole file
// is listed: the longest report a search can make.
void BM_SearchReport(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    openPackIndex(path);
    for (auto _ : state) {
        SearchReport report = searchReport({.description = "consulenza"});
        benchmark::DoNotOptimize(report);
    }
    DBCLOSE();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SearchReport)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TotalsReport(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    openPackIndex(path);
    for (auto _ : state) {
        std::string report = totalsReport(false);
        benchmark::DoNotOptimize(report);
    }
    DBCLOSE();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TotalsReport)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// "vardo-cli elenco" against reading the same file as cat does: the time of
// each, and how many times the reading the listing takes (elenco_per_cat).
void BM_ElencoAgainstCat(benchmark::State& state) {
    const std::string path = invoiceFile(static_cast<int>(state.range(0)), false);
    {
        SettingsScope marker;
        marker.set("CFG_0001", run().PRG_ID);
        SAVEINI("CFG_*", path + ".CFG");
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    using Clock = std::chrono::steady_clock;
    Clock::duration listing{}, reading{};
    std::vector<char> buffer(1 << 17);
    for (auto _ : state) {
        auto start = Clock::now();
        if (listInvoices(path, {}, sink) != 0) state.SkipWithError("elenco failed");
        std::fflush(sink);
        auto middle = Clock::now();
        // What cat does: the whole file through a buffer, written nowhere.
        const int fd = ::open((path + ".DBF").c_str(), O_RDONLY);
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
        auto end = Clock::now();
        listing += middle - start;
        reading += end - middle;
    }
    std::fclose(sink);
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["elenco_ms"] = ms(listing);
    state.counters["cat_ms"] = ms(reading);
    state.counters["elenco_per_cat"] = ms(listing) / ms(reading);
}
BENCHMARK(BM_ElencoAgainstCat)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CLOSEALL();
    fs::remove_all(folder());
    return 0;
}
