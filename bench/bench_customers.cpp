// The customer archive window on 10,000 customers through the Qt front end:
// opening it until its grid has painted, and one keystroke of its type-ahead
// search until the grid has painted the new selection.

#include "common/settings.h"
#include "customers/archive_window.h"
#include "shell/fixtures.h"
#include "gui_bench_support.h"
#include "ui/grid_view.h"
#include "ui/qt_user_interface.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace vardo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCustomers = 10000;

using bench::GridPaintWatch;
using bench::processUntil;

// Runs CLIENTI; `inside` gets the painted grid while the window shows, and the
// window is closed after it. False when the grid never painted.
bool withArchiveWindow(const std::function<void(GridView&)>& inside) {
    GridPaintWatch watch;
    bool painted = false;
    QTimer::singleShot(0, [&] {
        painted = processUntil([&] { return watch.painted != nullptr; });
        if (painted) inside(*watch.painted);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    CLIENTI();
    return painted;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// From the command until the grid's rows are on screen (exclusive open and
// name index included; the pack on closing is not).
void BM_OpenArchiveWindowUntilTheGridPainted(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        double elapsed = 0;
        bool painted = withArchiveWindow([&](GridView&) { elapsed = millisecondsSince(start); });
        if (!painted) {
            state.SkipWithError("the grid never painted");
            break;
        }
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_OpenArchiveWindowUntilTheGridPainted)->Unit(benchmark::kMillisecond)->UseManualTime();

void press(QWidget& target, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&target, &up);
}

// One keystroke of the search, handled and painted: the name of the last
// customer typed letter by letter, then taken back with Backspace.
void BM_TypeAheadKeystroke(benchmark::State& state) {
    const QString name = "CLIENTE 9999";
    double worst = 0;
    bool painted = withArchiveWindow([&](GridView& grid) {
        grid.setFocus();
        int typed = 0;
        bool forward = true;
        for (auto _ : state) {
            const auto start = Clock::now();
            if (forward)
                press(grid, name[typed].unicode(), name.mid(typed, 1));
            else
                press(grid, Qt::Key_Backspace, QString());
            grid.viewport()->repaint();
            const double elapsed = millisecondsSince(start);
            worst = std::max(worst, elapsed);
            state.SetIterationTime(elapsed / 1000);
            typed += forward ? 1 : -1;
            if (typed == name.size() || typed == 0) forward = !forward;
        }
    });
    if (!painted) state.SkipWithError("the grid never painted");
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_TypeAheadKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QtUserInterface port;
    std::string folder = (fs::temp_directory_path() / "vardo-bench-customers-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    fs::create_directories(folder + "/temp");
    fs::current_path(folder);
    setenv("TEMP", (folder + "/temp").c_str(), 1);
    run().ACS_TEMP = folder + "/temp/";
    test::writeCustomerArchive("CLIENTI", kCustomers);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
}
