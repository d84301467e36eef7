// Printing every invoice of a file of 1,000 invoices: recording the pages until
// the preview shows the first, and writing those 1,000 pages as a PDF file.
// Offscreen, on A4 (the machine has no printer). The resident memory after
// each is reported, to see it follow the recorded pages and nothing else.

#include "common/settings.h"
#include "invoice/amounts.h"
#include "print/invoice_jobs.h"
#include "print/page_grid.h"
#include "print/printer.h"
#include "render/picture_pages.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "ui/print_preview.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace vardo;
namespace fs = std::filesystem;

constexpr int kInvoices = 1000;

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// An invoice file of 1,000 invoices of four lines each, half of them paid.
std::string makeInvoiceFile(const std::string& folder) {
    const std::string file = folder + "/FATTURE";
    DBGEN(file, invoiceSchema());
    DBOPEN(true, file, "FATT", false, false);
    WorkArea& t = db().current();
    for (int n = 1; n <= kInvoices; ++n) {
        t.append();
        // Numbers have three digits: the thousandth invoice opens the next year.
        t.put("NUMERO", double((n - 1) % 999 + 1));
        t.put("DATA", Date::ymd(n <= 999 ? 2024 : 2025, 1 + n % 12, 1 + n % 28));
        t.put("INTESTAZ", std::string("Spett.le"));
        t.put("DESCR1", "CLIENTE " + std::to_string(n % 97) + " SRL");
        t.put("INDIRIZZO", std::string("VIA ROMA 1"));
        t.put("CAP", std::string("00100"));
        t.put("LOCALITA", std::string("ROMA"));
        t.put("PROVINCIA", std::string("RM"));
        t.put("PIVA", std::string("01234567897"));
        t.put("PAGAMENTO", std::string("BONIFICO 30 GG"));
        for (int line = 1; line <= 4; ++line) {
            char q[16], d[16], a[16];
            std::snprintf(q, sizeof q, "QUANT%02d", line);
            std::snprintf(d, sizeof d, "DESCR%02d", line);
            std::snprintf(a, sizeof a, "IMPOR%02d", line);
            t.put(q, double(line));
            t.put(d, "Consulenza tecnica, fase " + std::to_string(line));
            t.put(a, 125.5 * line);
        }
        t.put("ALIQINPS", 4.0);
        t.put("ALIQIVA", 22.0);
        t.put("ALIQRA", 20.0);
        t.put("RITACC", std::string(1, kPaidMarker));
        if (n % 2) t.put("SALDATO", std::string(1, kPaidMarker));
        t.commit();
    }
    return file;
}

// "Stampa tutte le fatture" until the preview has painted its first page.
void BM_PrintAllUntilPreview(benchmark::State& state) {
    for (auto _ : state) {
        TPrinter job(kAllInvoicesJob);
        PageGrid grid(job);
        printEveryInvoice(grid, 0, [&job] { return job.lCancel; });
        ui().closeWaitBox();
        PreviewWindow preview(job, "VARDO!");
        preview.showMaximized();
        preview.view().viewport()->repaint();
        benchmark::DoNotOptimize(job.pageCount());
        state.counters["pages"] = job.pageCount();
        state.counters["resident_MB"] = residentMegabytes();
    }
}
BENCHMARK(BM_PrintAllUntilPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 1,000 recorded pages written as a PDF file.
void BM_PdfOfAllInvoices(benchmark::State& state) {
    PicturePages pages(a4Paper());
    PageGrid grid(pages);
    printEveryInvoice(grid);
    const double recorded = residentMegabytes();
    const std::string pdf = fs::temp_directory_path() / "vardo-bench-print.pdf";
    for (auto _ : state) {
        benchmark::DoNotOptimize(pages.writePdf(pdf, kAllInvoicesJob));
        state.counters["resident_MB"] = residentMegabytes();
    }
    state.counters["recorded_MB"] = recorded;
    state.counters["pdf_MB"] = double(fs::file_size(pdf)) / (1024 * 1024);
    fs::remove(pdf);
}
BENCHMARK(BM_PdfOfAllInvoices)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QtUserInterface port;
    SettingsScope base;
    const fs::path folder = fs::temp_directory_path() / ("vardo-bench-print-" + std::to_string(getpid()));
    fs::create_directories(folder);
    makeInvoiceFile(folder.string());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CLOSEALL();
    fs::remove_all(folder);
    return 0;
}
