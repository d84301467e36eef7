// The invoice editor: opening it over an archive of 10,000 customers (the
// pick lists, the file's settings, the number), and saving a new invoice into
// a file of 10,000 invoices until the grid shows it. The person is the
// scripted user of the tests, answering at once.

#include "app/invoice_window.h"
#include "shell/fixtures.h"
#include "support/program.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace vardo;

// A running program with the invoice file open in its window.
struct OpenFile {
    explicit OpenFile(int invoices, int customers) {
        test::writeInvoiceFile(file, test::manyInvoices(invoices));
        test::writeCustomerArchive(p.folder / "CLIENTI", customers);
        p.frame->commands.openPath(*p.frame, file, {});
    }
    InvoiceWindow& window() { return *p.frame->windows().front(); }

    test::Program p;
    const std::string file = p.folder / "fatture";
};

void BM_OpenEditor(benchmark::State& state) {
    OpenFile open(100, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        open.p.user.expectDialog("FATTURA").escape();
        open.p.frame->commands.newInvoice(open.window());
    }
    open.p.user.finish();
}
BENCHMARK(BM_OpenEditor)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveNewInvoice(benchmark::State& state) {
    OpenFile open(static_cast<int>(state.range(0)), 20);
    GridSource& grid = *open.window().window.grid->source;
    for (auto _ : state) {
        open.p.user.expectDialog("FATTURA")
            .choose(101, std::string("CLIENTE 0007 S.R.L."))
            .type(109, "2")
            .type(110, "Consulenza professionale")
            .type(111, "250")
            .press(201);
        open.p.frame->commands.newInvoice(open.window());
        // The grid reads the selected row as it paints it.
        grid.goRow(grid.currentRow());
        benchmark::DoNotOptimize(grid.rowCount());
    }
    open.p.user.finish();
}
BENCHMARK(BM_SaveNewInvoice)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
