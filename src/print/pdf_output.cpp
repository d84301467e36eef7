// The recorded pages of a job as a PDF file: saved where the person says and
// opened, or handed to the mail program.

#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "platform/cp1252.h"
#include "platform/desktop.h"
#include "platform/os.h"
#include "print/printer.h"

namespace vardo {

namespace {

// Mailed files wait in the user's cache folder until the mail program has
// sent them, long after this program may have ended; they go when they are old.
constexpr int kMailedFileDays = 30;

// Where a mailed PDF is written: the user's cache folder, else the instance
// folder, else the current folder.
std::string mailFolder() {
    std::string folder = os::userCacheFolder("mail");
    if (!folder.empty()) {
        os::removeOldFiles(folder, kMailedFileDays);
        return folder;
    }
    if (!run().ACS_TEMP.empty()) return run().ACS_TEMP.substr(0, run().ACS_TEMP.size() - 1);
    return os::currentDirectory();
}

// The file the person chooses, ".pdf" added when missing; none when cancelled
// or when overwriting was refused.
std::optional<std::string> chooseFile(const std::string& document) {
    std::optional<std::string> chosen = ui().saveFileDialog(
        {.title = "Salva in",
         .filters = {{"File PDF (*.pdf)", "*.pdf"}},
         .folder = os::currentDirectory(),
         .fileName = document + ".pdf"});
    if (!chosen) return std::nullopt;
    std::string path = *chosen;
    if (upper(CFILEEXT(path)) != "PDF") path += ".pdf";
    if (os::exists(path) && !POPMSG("Il file " + path + " già esiste. Lo sovrascrivo?"_cp, MSG_OKCANCEL))
        return std::nullopt;
    return path;
}

} // namespace

bool TPrinter::SavePDF(std::optional<std::string> file, bool mail) {
    if (pageCount() == 0) return false;
    if (mail) {
        file = mailFolder() + "/" + cDocument + ".pdf";
    } else if (!file) {
        file = chooseFile(cDocument);
        if (!file) return false;
    }
    POPMSG("Generazione PDF in corso...");
    const bool written = pages_->writePdf(*file, cDocument);
    POPMSG();
    if (!written) {
        POPMSG(cannotWriteFile(*file), MSG_INFO);
        return false;
    }
    if (mail)
        ui().mailFile(*file);
    else
        ui().openWithDesktop(*file);
    return true;
}

} // namespace vardo
