// Printing on a real CUPS queue that writes PDF files, started by the test.

#include "print/page_grid.h"
#include "print/printer.h"
#include "support/work_folder.h"
#include "print/print_commands.h"
#include "render/picture_pages.h"
#include "ui/print_preview.h"
#include "ui/printers.h"
#include "ui/qt_user_interface.h"
#include "ui/ui_helpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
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

bool schedulerRunning() {
    return output("lpstat -r 2>/dev/null").find("is running") != std::string::npos &&
           output("lpstat -r 2>/dev/null").find("not running") == std::string::npos;
}

// The CUPS daemon with two queues of the PDF back end, "VardoPDF" and
// "VardoPDF2", for the tests of this suite; stopped again unless it was
// running before.
class CupsQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        startedHere = !schedulerRunning();
        if (startedHere) {
            pidFile = fs::temp_directory_path() / "vardo-cupsd.pid";
            std::system(("/usr/sbin/cupsd -f >/dev/null 2>&1 & echo $! > '" + pidFile + "'").c_str());
            for (int i = 0; i < 100 && !schedulerRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (const char* queue : kQueues)
            std::system(("lpadmin -p " + std::string(queue) +
                         " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null")
                            .c_str());
    }
    static void TearDownTestSuite() {
        for (const char* queue : kQueues) std::system(("lpadmin -x " + std::string(queue)).c_str());
        if (startedHere) {
            std::system(("kill $(cat '" + pidFile + "')").c_str());
            fs::remove(pidFile);
        }
    }
    // The PDF files the queue wrote since `since`.
    static std::vector<fs::path> printedSince(fs::file_time_type since) {
        std::vector<fs::path> found;
        const fs::path folder = fs::path(getpwuid(getuid())->pw_dir) / "PDF";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".pdf" && entry.last_write_time() > since) found.push_back(entry.path());
        return found;
    }

    // A job of `pages` recorded pages for `printer` (the run's printer when empty).
    static std::unique_ptr<TPrinter> recordedJob(const std::string& document, int pages,
                                                 const std::string& printer = {}) {
        auto job = std::make_unique<TPrinter>(document, false, printer);
        PageGrid grid(*job);
        for (int page = 1; page <= pages; ++page) {
            grid.startPage();
            grid.PRINTTXT({"Pagina " + std::to_string(page)});
            grid.endPage();
        }
        return job;
    }

    static constexpr const char* kQueues[] = {"VardoPDF", "VardoPDF2"};
    static inline bool startedHere = false;
    static inline std::string pidFile;
    test::WorkFolder folder;
    QtUserInterface ui;
};

TEST_F(CupsQueue, PrintDialogSendsCollatedCopiesToTheQueue) {
    ASSERT_TRUE(schedulerRunning());
    const std::vector<std::string> printers = installedPrinters();
    ASSERT_NE(std::find(printers.begin(), printers.end(), "VardoPDF"), printers.end());

    std::unique_ptr<TPrinter> recorded = recordedJob("Prova di stampa", 3, "VardoPDF");
    TPrinter& job = *recorded;
    ASSERT_NE(job.pages(), nullptr);
    ui.closeWaitBox();

    const auto start = fs::file_time_type::clock::now();
    // Pages 1 to 2, two copies; "da" and "a" open only with "Selezione".
    whenModal([](QWidget* dialog) {
        auto* printer = dialog->findChild<QComboBox*>("101");
        ASSERT_NE(printer, nullptr);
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
    for (int i = 0; i < 300 && printed.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        printed = printedSince(start);
    }
    ASSERT_EQ(printed.size(), 1u);
    // The back end writes the file in place: it is complete once it reads as
    // a PDF and its size holds for a second.
    uintmax_t size = 0;
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const uintmax_t now = fs::file_size(printed[0]);
        if (now > 0 && now == size && !output("pdfinfo '" + printed[0].string() + "' 2>/dev/null").empty()) break;
        size = now;
    }
    const std::string info = output("pdfinfo '" + printed[0].string() + "'");
    EXPECT_NE(info.find("Title:           (Prova di stampa)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    fs::remove(printed[0]);
}

TEST_F(CupsQueue, PrintDialogOpensBesideThePreviewsCorner) {
    ASSERT_TRUE(schedulerRunning());
    std::unique_ptr<TPrinter> job = recordedJob("Prova", 1, "VardoPDF");
    ui.closeWaitBox();
    PreviewWindow preview(*job, "VARDO!");
    preview.setGeometry(40, 30, 700, 500);
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));

    QPoint placed, corner = preview.frameGeometry().topLeft();
    QString title;
    whenModal([&](QWidget* dialog) {
        placed = dialog->frameGeometry().topLeft();
        title = dialog->windowTitle();
        QTest::mouseClick(dialog->findChild<QPushButton*>("202"), Qt::LeftButton);
    });
    QTest::mouseClick(preview.findChild<QToolButton*>("PRINT"), Qt::LeftButton);
    EXPECT_EQ(title, "Stampa");
    EXPECT_EQ(placed, corner + QPoint(50, 50));
}

// What the person does in the system's printer set-up: picks a queue and,
// under its properties, the paper and orientation; then confirms or cancels.
void setUpPrinter(const QString& queue, bool confirm) {
    whenModal([queue, confirm](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>("printers");
        ASSERT_NE(printers, nullptr);
        ASSERT_GE(printers->findText(queue), 0);
        printers->setCurrentIndex(printers->findText(queue));
        whenModal([](QWidget* properties) {
            auto* landscape = properties->findChild<QRadioButton*>("landscape");
            auto* paper = properties->findChild<QComboBox*>("pageSizeCombo");
            ASSERT_TRUE(landscape && paper);
            landscape->click();
            paper->setCurrentIndex(paper->findText("A5"));
            properties->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        auto* properties = dialog->findChild<QPushButton*>("properties");
        ASSERT_TRUE(properties && properties->isVisible());
        properties->click();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

TEST_F(CupsQueue, PrinterSetUpHoldsForTheRestOfTheRun) {
    ASSERT_TRUE(schedulerRunning());
    // The paper a job without a printer of its own is laid out on, in millimetres.
    auto paperOfNextJob = [](std::string& printer) {
        std::unique_ptr<TPrinter> job = recordedJob("Prova", 1);
        printer = job->cModel;
        const PaperLayout& paper = dynamic_cast<const PicturePages&>(*job->pages()).paper();
        return QSizeF(paper.paperWidthMm, paper.paperHeightMm).toSize();
    };
    std::string printer;
    const QSize before = paperOfNextJob(printer);
    EXPECT_NE(printer, "VardoPDF2");

    setUpPrinter("VardoPDF2", true);
    EXPECT_TRUE(PSETUP());
    EXPECT_EQ(paperOfNextJob(printer), QSize(210, 148)); // A5 lying
    EXPECT_EQ(printer, "VardoPDF2");
    EXPECT_EQ(paperOfNextJob(printer), QSize(210, 148));
    EXPECT_EQ(printer, "VardoPDF2");

    // Cancelled, the set-up changes nothing.
    setUpPrinter("VardoPDF", false);
    EXPECT_FALSE(PSETUP());
    EXPECT_EQ(paperOfNextJob(printer), QSize(210, 148));
    EXPECT_EQ(printer, "VardoPDF2");
    EXPECT_NE(before, QSize(210, 148));
}

} // namespace
} // namespace vardo
