// Printing on a real CUPS queue that writes PDF files, started by the test.

#include "print/page_grid.h"
#include "print/printer.h"
#include "support/work_folder.h"
#include "ui/printers.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::whenModal;

// Collects a command's standard output and ignores its exit status; it is empty when popen fails.
std::string output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

// Runs lpstat twice: "is running" must be present and "not running" absent.
bool schedulerRunning() {
    return output("lpstat -r 2>/dev/null").find("is running") != std::string::npos &&
           output("lpstat -r 2>/dev/null").find("not running") == std::string::npos;
}

// The CUPS daemon with a queue "VardoPDF" of the PDF back end, for the tests
// of this suite; stopped again unless it was running before.
class CupsQueue : public ::testing::Test {
protected:
    // When no scheduler answers, cupsd is started in the foreground inside a background shell so
    // its pid can be saved. Readiness is then polled up to 100 times at 100 ms, about 10 s. The
    // enabled (-E) queue VardoPDF is added in either case.
    static void SetUpTestSuite() {
        startedHere = !schedulerRunning();
        if (startedHere) {
            pidFile = fs::temp_directory_path() / "vardo-cupsd.pid";
            std::system(("/usr/sbin/cupsd -f >/dev/null 2>&1 & echo $! > '" + pidFile + "'").c_str());
            for (int i = 0; i < 100 && !schedulerRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::system("lpadmin -p VardoPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    }
    // The queue is always removed, but the daemon is killed only when this suite started it.
    static void TearDownTestSuite() {
        std::system("lpadmin -x VardoPDF");
        if (startedHere) {
            std::system(("kill $(cat '" + pidFile + "')").c_str());
            fs::remove(pidFile);
        }
    }
    // The PDF files the queue wrote since `since`.
    static std::vector<fs::path> printedSince(fs::file_time_type since) {
        std::vector<fs::path> found;
        // The queue's PDF files are looked for in the PDF folder of the home directory taken from
        // the password database.
        const fs::path folder = fs::path(getpwuid(getuid())->pw_dir) / "PDF";
        std::error_code ec;
        // With the error_code, a missing folder yields an empty list instead of throwing.
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".pdf" && entry.last_write_time() > since) found.push_back(entry.path());
        return found;
    }

    static inline bool startedHere = false;
    static inline std::string pidFile;
    test::WorkFolder folder;
    QtUserInterface ui;
};

TEST_F(CupsQueue, PrintDialogSendsCollatedCopiesToTheQueue) {
    ASSERT_TRUE(schedulerRunning());
    const std::vector<std::string> printers = installedPrinters();
    ASSERT_NE(std::find(printers.begin(), printers.end(), "VardoPDF"), printers.end());

    TPrinter job("Prova di stampa", false, "VardoPDF");
    ASSERT_NE(job.pages(), nullptr);
    PageGrid grid(job);
    // Three one-line pages, so the dialog's "a" field starts at 3.
    for (int page = 1; page <= 3; ++page) {
        grid.startPage();
        grid.PRINTTXT({"Pagina " + std::to_string(page)});
        grid.endPage();
    }
    ui.closeWaitBox();

    // Taken before printing, so only files written after this point count as this job's output.
    const auto start = fs::file_time_type::clock::now();
    // Pages 1 to 2, two copies; "da" and "a" open only with "Selezione".
    whenModal([](QWidget* dialog) {
        auto* printer = dialog->findChild<QComboBox*>("101");
        ASSERT_NE(printer, nullptr);
        // The printer list starts with an empty entry, and the job's own printer is the one
        // selected.
        EXPECT_EQ(printer->itemText(0), "");
        EXPECT_EQ(printer->currentText(), "VardoPDF");
        auto* from = dialog->findChild<QLineEdit*>("105");
        auto* to = dialog->findChild<QLineEdit*>("106");
        ASSERT_TRUE(from && to);
        EXPECT_FALSE(from->isEnabled());
        EXPECT_EQ(to->text().trimmed(), "3");
        QRadioButton* selection = nullptr;
        for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
            if (r->text() == "Selezione") selection = r;
        ASSERT_NE(selection, nullptr);
        QTest::mouseClick(selection, Qt::LeftButton);
        EXPECT_TRUE(from->isEnabled());
        auto* copies = dialog->findChild<QLineEdit*>("107");
        // Ctrl+A selects the whole field, so typing "2" replaces the old text instead of adding to
        // it.
        for (QLineEdit* field : {to, copies}) {
            field->activateWindow();
            field->setFocus();
            ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, "2");
            EXPECT_EQ(field->text().trimmed(), "2");
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("201"), Qt::LeftButton);
    });
    job.PRINTDIALOG(0);

    std::vector<fs::path> printed;
    // Waits up to 300 × 100 ms, about 30 s, for the file to appear.
    for (int i = 0; i < 300 && printed.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        printed = printedSince(start);
    }
    ASSERT_EQ(printed.size(), 1u);
    // The back end writes the file in place: it is complete once it reads as
    // a PDF and its size holds for a second.
    uintmax_t size = 0;
    // Checks once a second for up to 30 s. The loop stops when the size is non-zero and unchanged
    // since the last reading, and pdfinfo reads the file.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const uintmax_t now = fs::file_size(printed[0]);
        if (now > 0 && now == size && !output("pdfinfo '" + printed[0].string() + "' 2>/dev/null").empty()) break;
        size = now;
    }
    const std::string info = output("pdfinfo '" + printed[0].string() + "'");
    EXPECT_NE(info.find("Title:           (Prova di stampa)"), std::string::npos) << info;
    // Pages 1 to 2 in two collated copies give 2 × 2 = 4 pages.
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    fs::remove(printed[0]);
}

} // namespace
} // namespace vardo
