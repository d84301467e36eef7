#include "cli/report_commands.h"

#include <random>

#include "cli/list_command.h"
#include "common/dialog.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "invoice/reports.h"
#include "platform/cp1252.h"
#include "platform/os.h"
#include "store/engine.h"

namespace vardo {

namespace {

// The folder where a report's view keeps its index, as the program keeps it in
// its instance folder: the tool's own, in the temporary folder, gone at the end.
class ViewFolder {
public:
    ViewFolder() {
        std::random_device pick;
        do {
            char name[32];
            std::snprintf(name, sizeof name, "/VARDO-CLI-%08X", static_cast<unsigned>(pick()));
            path_ = os::tempDirectory() + name;
        } while (os::exists(path_));
        if (int err = os::makeDirectory(path_)) throw fileError(EG_CREATE, err, path_);
        run().ACS_TEMP = path_ + "/";
    }
    ~ViewFolder() {
        run().ACS_TEMP.clear();
        DELDIR(path_);
        // An empty folder left in the temporary folder harms nobody.
        static_cast<void>(os::removeDirectory(path_));
    }
    ViewFolder(const ViewFolder&) = delete;
    ViewFolder& operator=(const ViewFolder&) = delete;

private:
    std::string path_;
};

// Prints a report of the file: UTF-8, LF line ends and a final line end.
int printReport(const std::string& path, const std::string& password, const std::function<std::string()>& report,
                std::FILE* out) {
    return withInvoiceFile(path, password, [&] {
        ViewFolder folder;
        // The report's view orders the invoices itself; the file's temporary
        // index could not be added back after it.
        db().current().orderListClear();
        std::string text = cp1252ToUtf8(report());
        std::string lines;
        lines.reserve(text.size() + 1);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') lines += text[i];
        lines += '\n';
        return writeResult(out, lines) ? 0 : 1;
    });
}

// A date as the search dialog takes it; false after the dialog's message.
bool readDate(const std::optional<std::string>& text, Date& date) {
    if (!text) return true;
    std::optional<Date> read = Date::parseDmy(*text);
    if (!read) POPMSG(kBadDate, MSG_INFO);
    date = read.value_or(Date());
    return read.has_value();
}

} // namespace

int searchInvoices(const std::string& path, const std::string& password, const SearchOptions& options,
                   std::FILE* out) {
    SearchCriteria criteria;
    if (!readDate(options.from, criteria.from) || !readDate(options.to, criteria.to)) return 1;
    criteria.customer = options.customer.value_or(std::string());
    criteria.description = options.description.value_or(std::string());
    if (options.paid) {
        if (*options.paid != "si" && *options.paid != "no") {
            POPMSG("Valore non valido per --pagate: indicare si oppure no.", MSG_INFO);
            return 1;
        }
        criteria.paid = *options.paid == "si";
    }
    return printReport(path, password, [&] { return searchReport(criteria).text; }, out);
}

int invoiceTotals(const std::string& path, const std::string& password, std::FILE* out) {
    return printReport(path, password, [] { return totalsReport(flatRateRegime()); }, out);
}

} // namespace vardo
