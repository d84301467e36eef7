#include "invoice/reports.h"

#include <cmath>
#include <functional>

#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "store/engine.h"
#include "store/record.h"
#include "store/utilities.h"

namespace vardo {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kCustomerWidth = 35;
// The invoice file's own order: year, then number.
constexpr const char* kInvoiceOrder = "STR( YEAR( FIELD -> data ) ) + STR( FIELD -> numero )";
constexpr const char* kCustomerOrder = "UPPER( FIELD -> cliente )";

const char* const kLineFields[] = {"DESCR01", "DESCR02", "DESCR03", "DESCR04", "DESCR05",
                                   "DESCR06", "DESCR07", "DESCR08", "DESCR09", "DESCR10"};

bool numbered(const Record& invoice) { return invoice.number("NUMERO") > 0; }

// Sums kept in whole cents, so that a long report adds up exactly.
long long cents(double amount) { return std::llround(amount * 100); }
double amount(long long cents) { return static_cast<double>(cents) / 100; }

// Walks the invoices of a view over the current table in the view's order;
// afterwards, also when the walk fails, the table has its own order back and
// is on the record it was on before.
void walkView(RecordFilter condition, const std::string& key,
              const std::function<void(WorkArea&)>& walk) {
    WorkArea& t = db().current();
    const uint32_t selected = t.recno();
    bool built = false;
    try {
        DBSETVIEW(std::move(condition), {}, key);
        built = true;
        walk(t);
    } catch (...) {
        if (built) DBCLEARVIEW();
        t.goTo(selected);
        throw;
    }
    DBCLEARVIEW();
    t.goTo(selected);
}

} // namespace

SearchSelection::SearchSelection(const SearchCriteria& criteria)
    : criteria_(criteria),
      customerKey_(upper(padRight(criteria.customer, kCustomerWidth))),
      needle_(upper(trimRight(criteria.description))) {}

bool SearchSelection::operator()(const Record& t) const {
    if (!numbered(t)) return false;
    if (!criteria_.from.empty() || !criteria_.to.empty()) {
        const Date date = t.date("DATA");
        if (!criteria_.from.empty() && date < criteria_.from) return false;
        if (!criteria_.to.empty() && date > criteria_.to) return false;
    }
    if (!criteria_.customer.empty() && upper(padRight(t.text("CLIENTE"), kCustomerWidth)) != customerKey_)
        return false;
    if (criteria_.paid && trim(t.text("SALDATO")).empty() == *criteria_.paid) return false;
    if (!needle_.empty()) {
        // The lines at their full width, trailing blanks included, as one text.
        std::string lines;
        for (const char* field : kLineFields) lines += t.text(field);
        if (upper(lines).find(needle_) == std::string::npos) return false;
    }
    return true;
}

SearchReport searchReport(const SearchCriteria& criteria) {
    const std::string dashes(112, '-');
    SearchReport report;
    std::string& out = report.text;
    out = " N.  CLIENTE" + std::string(33, ' ') + "DATA" + std::string(12, ' ') + "IMPONIBILE" +
          std::string(16, ' ') + "IVA" + std::string(14, ' ') + "NETTO" + std::string(2, ' ') + "S" +
          kLineEnd + dashes + kLineEnd;
    long long taxable = 0, vat = 0, net = 0;
    const SearchSelection selects(criteria);
    walkView(std::cref(selects), kInvoiceOrder, [&](WorkArea& t) {
        report.count = static_cast<int>(t.keyCount());
        for (t.goTop(); !t.eof(); t.skip()) {
            const InvoiceAmounts a = computeAmounts(invoiceFigures(t));
            out += ZSTR(t.number("NUMERO"), 3) + "  " + padRight(t.text("CLIENTE"), kCustomerWidth) + "  " +
                   t.date("DATA").listText() + "  " + EZSTR(a.taxable, 13) + "  " + EZSTR(a.vat, 13) + "  " +
                   EZSTR(a.net, 13) + "  " + (trim(t.text("SALDATO")).empty() ? " " : "x") + kLineEnd;
            taxable += cents(a.taxable);
            vat += cents(a.vat);
            net += cents(a.net);
        }
    });
    out += dashes + kLineEnd + std::string(42, ' ') + "TOTALE:" + std::string(5, ' ') +
           EZSTR(amount(taxable), 13) + "  " + EZSTR(amount(vat), 13) + "  " + EZSTR(amount(net), 13);
    return report;
}

std::string totalsReport(bool flatRate) {
    std::string out = "CLIENTE" + std::string(42, ' ') + "RA" + std::string(10, ' ') + "TOTALE " + kLineEnd +
                      std::string(67, '-') + " " + kLineEnd;
    long long lines = 0, inps = 0, vat = 0, withholding = 0;
    walkView(numbered, kCustomerOrder, [&](WorkArea& t) {
        // The order brings one customer's invoices together whatever the case
        // of the name, but a group is one spelling exactly.
        std::optional<std::string> customer;
        long long groupNet = 0, groupWithholding = 0;
        auto closeGroup = [&] {
            if (customer)
                out += padRight(*customer, kCustomerWidth) + "  " + EZSTR(amount(groupWithholding), 11) + "  " +
                       EZSTR(amount(groupNet), 11) + kLineEnd;
            groupNet = groupWithholding = 0;
        };
        for (t.goTop(); !t.eof(); t.skip()) {
            const std::string name = t.text("CLIENTE");
            if (name != customer) {
                closeGroup();
                customer = name;
            }
            const InvoiceFigures figures = invoiceFigures(t);
            const InvoiceAmounts a = computeAmounts(figures);
            const long long counted = chargesVat(figures) && !flatRate ? cents(a.vat) : 0;
            groupNet += cents(a.taxable) + counted - cents(a.withholding);
            groupWithholding += cents(a.withholding);
            lines += cents(a.lines);
            inps += cents(a.inps);
            vat += counted;
            withholding += cents(a.withholding);
        }
        closeGroup();
    });
    const std::pair<const char*, long long> totals[] = {
        {"Totale importo", lines},
        {"Totale INPS", inps},
        {"Totale imponibile", lines + inps},
        {"Totale IVA", vat},
        {"Totale R.A.", withholding},
        {"Totale fatturato", lines + inps + vat - withholding},
    };
    out += kLineEnd;
    for (size_t i = 0; i < std::size(totals); ++i)
        out += std::string(i ? kLineEnd : "") + padRight(totals[i].first, 50) + "   " +
               ENSTR(amount(totals[i].second), 11);
    return out;
}

bool flatRateRegime() { return settingExists("CFG_ART1") && asBool(setting("CFG_ART1")); }

} // namespace vardo
