#include "invoice/invoice_file.h"

#include "common/error.h"
#include "common/format.h"
#include "common/paths.h"
#include "platform/cp1252.h"
#include "common/settings.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"
#include "store/schemas.h"
#include "store/utilities.h"

namespace vardo {

namespace {

bool existsCaseless(const std::string& path) { return os::exists(os::findCaseless(path)); }

// The table and settings files of an invoice file as they are on disk.
std::string dbfFile(const std::string& file) { return tableFile(file + ".DBF"); }
std::string cfgFile(const std::string& file) { return os::findCaseless(file + ".CFG"); }

} // namespace

const std::string kMissingInvoiceFile = "Il file specificato non esiste o è incompleto."_cp;
const std::string kNotAnInvoiceFile = "Il file specificato non è di Vardo!."_cp;

std::optional<std::string> tablePathOf(std::string_view path) {
    std::string out(path);
    if (!hasExtension(out)) out += ".DBF";
    // Files are found whatever the case of their names: so is the extension.
    if (upper(CFILEEXT(out)) != "DBF") return std::nullopt;
    return out;
}

bool invoiceFileComplete(const std::string& file) {
    return existsCaseless(file + ".DBF") && existsCaseless(file + ".CFG");
}

bool hasProgramMarker() {
    return settingExists("CFG_0001") && asText(setting("CFG_0001")) == run().PRG_ID;
}

void openInvoiceTable(const std::string& file, const std::string& alias) {
    DBOPEN(true, file, alias, false, false);
    db().current().pack();
    buildInvoiceIndex(file);
    db().current().goBottom();
}

void copyInvoiceFiles(const std::string& source, const std::string& target) {
    const std::string sourceDbf = dbfFile(source), sourceCfg = cfgFile(source);
    const std::string targetDbf = dbfFile(target), targetCfg = cfgFile(target);
    // A file copied onto itself is already its own copy; copying would empty it.
    if (os::sameFile(sourceDbf, targetDbf) && os::sameFile(sourceCfg, targetCfg)) return;
    // A table held open by an invoice-file window, here or in another
    // instance, is being written: its bytes are not a copy to rely on.
    if (os::sharingConflict(sourceDbf, os::File::Share::Shared))
        throw fileError(EG_OPEN, os::AccessDenied, sourceDbf, "COPIA");
    // The table last: until it is there, the copy is no invoice file.
    for (const auto& [from, to] : {std::pair{sourceCfg, targetCfg}, std::pair{sourceDbf, targetDbf}}) {
        if (auto err = os::copyFile(from, to)) {
            eraseInvoiceFiles(target, false);
            // A disk that fails under the copy fails it writing; the other
            // errors are those of opening the file to copy.
            const bool writing = err == os::DiskFull || err == os::OtherError;
            throw fileError(writing ? EG_WRITE : EG_OPEN, err, writing ? to : from, "COPIA");
        }
    }
}

void eraseInvoiceFiles(const std::string& file, bool withIndex) {
    static_cast<void>(os::removeFile(dbfFile(file)));
    if (withIndex) static_cast<void>(os::removeFile(tableFile(file + ".NTX")));
    static_cast<void>(os::removeFile(cfgFile(file)));
}

} // namespace vardo
