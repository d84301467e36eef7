// Saving and mailing the recorded pages of a job as a real PDF file.

#include "print/page_grid.h"
#include "print/printer.h"
#include "render/picture_pages.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"
#include "ui/qt_user_interface.h"
#include "ui_helpers.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace vardo {
namespace {

namespace fs = std::filesystem;

// Runs pdfinfo on the file and returns the text after "Pages:", skipping the spaces that pad the
// field, up to the end of that line. For output such as "Pages:          2" it returns "2". With
// no such field, as when the file is missing and pdfinfo prints nothing, it returns an empty
// string, so a comparison with a page count fails instead of crashing.
std::string pdfPages(const std::string& path) {
    const std::string out = test::runCommand("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = out.find("Pages:");
    if (at == std::string::npos) return "";
    const size_t start = out.find_first_not_of(' ', at + 6);
    return out.substr(start, out.find('\n', start) - start);
}

// A job of two recorded pages on A4, as a desktop without printers lays it out.
class PdfOutput : public ::testing::Test {
protected:
    // The page factory is put in place before the job is built, so the job records onto A4 pages
    // handed out by the scripted user, with no real printer involved.
    void SetUp() override {
        user.printerPages = [] { return std::make_unique<PicturePages>(a4Paper()); };
        job = std::make_unique<TPrinter>("Fattura n. 12 del 05-03-2024");
        PageGrid grid(*job);
        // Two pages are recorded, each as startPage, one line of text and endPage; the tests below
        // expect pdfinfo to report exactly this count.
        for (int page = 1; page <= 2; ++page) {
            grid.startPage();
            grid.PRINTTXT({"Pagina " + std::to_string(page)});
            grid.endPage();
        }
    }

    // Members are destroyed in reverse order: the job goes first, then the scripted user, and the
    // work folder last.
    test::WorkFolder folder;
    test::ScriptedUser user;
    std::unique_ptr<TPrinter> job;
};

TEST_F(PdfOutput, SavedWhereThePersonSaysWithPdfAddedThenOpened) {
    // The answer has no extension, so the saved file is expected to be copia.pdf, with the
    // extension added by SavePDF.
    user.expectSaveFile("Salva in", folder / "copia");
    // Passing no path and false asks the person where to save, then opens the result instead of
    // mailing it.
    EXPECT_TRUE(job->SavePDF(std::nullopt, false));
    // The dialog proposes the job's name in the current folder.
    EXPECT_EQ(user.fileDialogs.back().folder, folder.path());
    EXPECT_EQ(user.fileDialogs.back().fileName, "Fattura n. 12 del 05-03-2024.pdf");
    ASSERT_EQ(user.fileDialogs.back().filters.size(), 1u);
    EXPECT_EQ(user.fileDialogs.back().filters[0].pattern, "*.pdf");
    EXPECT_EQ(pdfPages(folder / "copia.pdf"), "2");
    // A successful save opens the new file once, under its final name with the extension added.
    EXPECT_EQ(user.opened, std::vector<std::string>{folder / "copia.pdf"});
    EXPECT_NE(std::find(user.waitLog.begin(), user.waitLog.end(), "open Attendere: Generazione PDF in corso..."),
              user.waitLog.end());

    // The final name exists: the question, and Cancel leaves it alone.
    test::writeFileBytes(folder / "copia.pdf", "vecchio");
    // copia.pdf now exists, so a question about overwriting is expected. Answering Cancel makes
    // SavePDF return false and leaves the old bytes in place.
    user.expectSaveFile("Salva in", folder / "copia")
        .expectMessage("Il file " + folder / "copia.pdf" + " già esiste. Lo sovrascrivo?", BTN_CANCEL);
    EXPECT_FALSE(job->SavePDF(std::nullopt, false));
    EXPECT_EQ(test::readFileBytes(folder / "copia.pdf"), "vecchio");
    // A name ending in .PDF keeps it; OK overwrites.
    test::writeFileBytes(folder / "Copia.PDF", "vecchio");
    // The name already ends in ".PDF" in capitals, so no second extension is added and the
    // overwrite question names Copia.PDF itself.
    user.expectSaveFile("Salva in", folder / "Copia.PDF")
        .expectMessage("Il file " + folder / "Copia.PDF" + " già esiste. Lo sovrascrivo?", BTN_OK);
    EXPECT_TRUE(job->SavePDF(std::nullopt, false));
    EXPECT_EQ(pdfPages(folder / "Copia.PDF"), "2");
    // A file that cannot be written is reported, and nothing is opened.
    user.expectSaveFile("Salva in", folder / "manca/copia")
        .expectMessage("Impossibile scrivere il file " + folder / "manca/copia.pdf" + ".");
    // The folder "manca" does not exist, so the write fails, SavePDF returns false and the
    // scripted message is expected.
    EXPECT_FALSE(job->SavePDF(std::nullopt, false));
    // Cancelled: nothing.
    user.expectSaveFile("Salva in", std::nullopt);
    // A dialog that returns no path counts as cancelled: SavePDF returns false with no question or
    // message.
    EXPECT_FALSE(job->SavePDF(std::nullopt, false));
    user.finish();
    // Only the two successful saves opened a file; the refused, failed and cancelled saves opened
    // nothing.
    EXPECT_EQ(user.opened.size(), 2u);
}

TEST_F(PdfOutput, AMailedPdfOutlivesTheJobInTheUsersCache) {
    const std::string cache = folder / "cache";
    // The cache is redirected into the work folder, so the mailed file lands under
    // cache/vardo/mail, where the test can see it.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const std::string mailFolder = cache + "/vardo/mail";
    fs::create_directories(mailFolder);
    test::writeFileBytes(mailFolder + "/vecchia.pdf", "x");
    test::writeFileBytes(mailFolder + "/recente.pdf", "x");
    // vecchia.pdf is backdated 40 days while recente.pdf keeps its fresh time, so only the older
    // file should be cleared.
    fs::last_write_time(mailFolder + "/vecchia.pdf", fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));

    EXPECT_TRUE(job->SavePDF(std::nullopt, true));
    // The job is destroyed before the checks, to prove that the mailed file does not depend on the
    // job's lifetime.
    job.reset();
    // The variable is removed again so later tests use the normal cache location.
    unsetenv("XDG_CACHE_HOME");
    const std::string mailed = mailFolder + "/Fattura n. 12 del 05-03-2024.pdf";
    EXPECT_EQ(user.mailed, std::vector<std::string>{mailed});
    // Still there for the mail program after the job and the program are gone;
    // only old mailed files are cleared away.
    EXPECT_EQ(pdfPages(mailed), "2");
    EXPECT_FALSE(fs::exists(mailFolder + "/vecchia.pdf"));
    EXPECT_TRUE(fs::exists(mailFolder + "/recente.pdf"));
    EXPECT_TRUE(user.opened.empty());
}

// The desktop's programs played by scripts that note how they were called.
class StandInDesktop {
public:
    // Writes two shell scripts, xdg-open and xdg-email, into a bin folder; each one appends its
    // own name and arguments to the log. owner_all makes them executable, and putting bin first on
    // PATH makes them run instead of the desktop's own programs.
    explicit StandInDesktop(const test::WorkFolder& folder) : bin_(folder / "bin"), log_(folder / "desktop.log") {
        fs::create_directories(bin_);
        for (const char* program : {"xdg-open", "xdg-email"}) {
            const std::string path = bin_ + "/" + program;
            test::writeFileBytes(path, "#!/bin/sh\necho \"" + std::string(program) + " $*\" >> '" + log_ + "'\n");
            fs::permissions(path, fs::perms::owner_all);
        }
        oldPath_ = std::getenv("PATH");
        setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
    }
    // Restores the PATH saved by the constructor, so later tests reach the real programs again.
    ~StandInDesktop() { setenv("PATH", oldPath_.c_str(), 1); }
    std::string calls() const { return fs::exists(log_) ? test::readFileBytes(log_) : ""; }

private:
    std::string bin_, log_, oldPath_;
};

TEST(PdfOnTheDesktop, TheSaveDialogProposesTheJobsNameAndTheDesktopOpensOrMailsThePdf) {
    test::WorkFolder folder;
    StandInDesktop desktop(folder);
    const std::string cache = folder / "cache";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // Here the real Qt interface shows the dialogs, instead of a scripted user.
    QtUserInterface ui;
    TPrinter job("Fattura n. 12 del 05-03-2024");
    PageGrid grid(job);
    grid.startPage();
    grid.PRINTTXT({"Pagina 1"});
    grid.endPage();
    // Closes the progress box that the job opened when it was created, before any dialog is shown.
    ui.closeWaitBox();

    QString proposed, title, startFolder;
    // When the save dialog appears, records its title, start folder and proposed file name,
    // replaces the name with "copia" and presses Return.
    test::whenModal([&](QWidget* shown) {
        auto* dialog = dynamic_cast<QFileDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        startFolder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        name->selectAll();
        QTest::keyClicks(name, "copia");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_TRUE(job.SavePDF(std::nullopt, false));
    EXPECT_EQ(title, "Salva in");
    EXPECT_EQ(startFolder, QString::fromStdString(folder.path()));
    EXPECT_EQ(proposed, "Fattura n. 12 del 05-03-2024.pdf");
    EXPECT_EQ(pdfPages(folder / "copia.pdf"), "1");

    EXPECT_TRUE(job.SavePDF(std::nullopt, true));
    unsetenv("XDG_CACHE_HOME");
    const std::string mailed = cache + "/vardo/mail/Fattura n. 12 del 05-03-2024.pdf";
    EXPECT_EQ(pdfPages(mailed), "1");
    // The log shows the open from the save, then the mail with the file attached, in that order.
    // $* joins the arguments with single spaces, so the paths appear unquoted.
    EXPECT_EQ(desktop.calls(), "xdg-open " + folder / "copia.pdf" + "\nxdg-email --attach " + mailed + "\n");
}

} // namespace
} // namespace vardo
