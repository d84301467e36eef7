// Printing through a real CUPS scheduler, started by the test with queues of its own.

#include "print/page_grid.h"
#include "print/print_commands.h"
#include "print/printer.h"
#include "render/picture_pages.h"
#include "support/work_folder.h"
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
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vardo {
namespace {

namespace fs = std::filesystem;
using test::whenModal;

// A print server of the test's own: the CUPS scheduler on a socket in a
// private folder, with its own configuration, so that it shares nothing with
// the system's printers or with other tests running meanwhile. Its queues
// are raw: each keeps the document Qt sends, a PDF, as a file of its output
// folder (the "keep" device below, standing in for a printer).
class PrintServer {
public:
    explicit PrintServer(const std::vector<std::string>& queues) {
        char base[] = "/tmp/vardo-cups-XXXXXX";
        folder_ = mkdtemp(base);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"root", "spool/tmp", "state", "cache", "log", "bin/backend"})
            fs::create_directories(folder_ / sub);
        fs::create_directories(output());
        fs::permissions(output(), fs::perms::all); // the device writes as the scheduler's user
        // The scheduler's programs, with the keep device beside its own.
        for (const auto& entry : fs::directory_iterator("/usr/lib/cups"))
            if (entry.path().filename() != "backend")
                fs::create_symlink(entry.path(), folder_ / "bin" / entry.path().filename());
        write("bin/backend/keep",
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && { echo 'file keep \"Unknown\" \"Keep\"'; exit 0; }\n"
              "out=\"${DEVICE_URI#keep:}/job-$1.pdf\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
        fs::permissions(folder_ / "bin/backend/keep", fs::perms::owner_all | fs::perms::group_read |
                                                          fs::perms::group_exec | fs::perms::others_read |
                                                          fs::perms::others_exec);
        const std::string f = folder_.string();
        write("cups-files.conf", "SystemGroup root\nUser lp\nGroup lp\nServerRoot " + f + "/root\nServerBin " + f +
                                     "/bin\nRequestRoot " + f + "/spool\nTempDir " + f + "/spool/tmp\nStateDir " + f +
                                     "/state\nCacheDir " + f + "/cache\nAccessLog " + f + "/log/access_log\nErrorLog " +
                                     f + "/log/error_log\nPageLog " + f + "/log/page_log\n");
        write("cupsd.conf", "Listen " + f + "/cups.sock\nBrowsing No\nWebInterface No\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        // This process and the programs it starts talk to this server only.
        setenv("CUPS_SERVER", (f + "/cups.sock").c_str(), 1);
        const std::string conf = f + "/cupsd.conf", files = f + "/cups-files.conf";
        const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        for (int i = 0; i < 100 && !running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const std::string& queue : queues)
            std::system(("lpadmin -p " + queue + " -E -v keep:" + output().string() + " 2>/dev/null").c_str());
    }
    ~PrintServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool running() const { return test::runCommand("lpstat -r 2>/dev/null").find("is running") != std::string::npos; }
    // Where the queues put what they print.
    fs::path output() const { return folder_ / "out"; }

private:
    void write(const std::string& name, const std::string& text) const {
        test::writeFileBytes((folder_ / name).string(), text);
    }

    fs::path folder_;
    pid_t pid_ = 0;
};

// Two queues, "VardoPDF" and "VardoPDF2", for the tests of this suite.
class CupsQueue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new PrintServer({"VardoPDF", "VardoPDF2"}); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // The documents the queues have printed.
    static std::vector<fs::path> printed() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(server->output()))
            if (entry.path().extension() == ".pdf") found.push_back(entry.path());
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

    static inline PrintServer* server = nullptr;
    test::WorkFolder folder;
    QtUserInterface ui;
};

TEST_F(CupsQueue, PrintDialogSendsCollatedCopiesToTheQueue) {
    ASSERT_TRUE(server->running());
    const std::vector<std::string> printers = installedPrinters();
    ASSERT_NE(std::find(printers.begin(), printers.end(), "VardoPDF"), printers.end());

    std::unique_ptr<TPrinter> recorded = recordedJob("Prova di stampa", 3, "VardoPDF");
    TPrinter& job = *recorded;
    ASSERT_NE(job.pages(), nullptr);
    ui.closeWaitBox();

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

    // The device writes each document whole under its final name.
    std::vector<fs::path> documents;
    for (int i = 0; i < 300 && documents.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        documents = printed();
    }
    ASSERT_EQ(documents.size(), 1u);
    const std::string info = test::runCommand("pdfinfo '" + documents[0].string() + "'");
    EXPECT_NE(info.find("Title:           Prova di stampa\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    fs::remove(documents[0]);
}

TEST_F(CupsQueue, PrintDialogOpensBesideThePreviewsCorner) {
    ASSERT_TRUE(server->running());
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
    ASSERT_TRUE(server->running());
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
