/*
 * Builds the search and totals reports as CR LF text by walking a filtered, ordered view over the
 * current table. walkView sets the view and hands the table to a callback. It then clears the view
 * and returns to the record selected before, also when the callback throws. SearchSelection judges
 * each record for the search view. Each invoice's amounts come from computeAmounts and are summed
 * in whole cents. The totals report groups invoices by exact customer spelling, in
 * case-insensitive order, and ends with six grand totals.
 */
#include "invoice/reports.h"

#include <cmath>
#include <functional>

#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "store/engine.h"
#include "store/record.h"
#include "store/schemas.h"
#include "store/utilities.h"

namespace vardo {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr size_t kCustomerWidth = 35;
// Order key of the totals view: the customer name in upper case, so names that differ only in case
// sort next to each other.
constexpr const char* kCustomerOrder = "UPPER( FIELD -> cliente )";

const char* const kLineFields[] = {"DESCR01", "DESCR02", "DESCR03", "DESCR04", "DESCR05",
                                   "DESCR06", "DESCR07", "DESCR08", "DESCR09", "DESCR10"};

// Filter of the totals view: only invoices with a positive number are counted.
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
    // Records whether the view exists, so a failure inside DBSETVIEW does not clear a view that
    // was never set.
    bool built = false;
    try {
        DBSETVIEW(std::move(condition), key);
        built = true;
        walk(t);
    } catch (...) {
        if (built) DBCLEARVIEW();
        // The record selected before is restored on both the failing and the normal path.
        t.goTo(selected);
        throw;
    }
    DBCLEARVIEW();
    t.goTo(selected);
}

// The fields a report reads of every invoice, looked up once for the table.
struct ReportFields {
    explicit ReportFields(const WorkArea& t)
        : number(t.fieldPos("NUMERO")),
          customer(t.fieldPos("CLIENTE")),
          date(t.fieldPos("DATA")),
          paid(t.fieldPos("SALDATO")),
          figures(t) {}
    int number, customer, date, paid;
    InvoiceFigureFields figures;
};

} // namespace

// The person's side is prepared once for every record judged. The customer is padded to 35
// characters and upper-cased. The description is upper-cased without trailing blanks.
SearchSelection::SearchSelection(const SearchCriteria& criteria, const WorkArea& table)
    : criteria_(criteria),
      customerKey_(upper(padRight(criteria.customer, kCustomerWidth))),
      needle_(upper(trimRight(criteria.description))),
      number_(table.fieldPos("NUMERO")),
      date_(table.fieldPos("DATA")),
      customer_(table.fieldPos("CLIENTE")),
      paid_(table.fieldPos("SALDATO")) {
    for (const char* field : kLineFields) lines_.push_back(table.fieldPos(field));
}

bool SearchSelection::operator()(const Record& invoice) const {
    // Every invoice is judged, so fields are read by position and texts as stored.
    if (asNumber(invoice.get(number_)) <= 0) return false;
    // Each end of the range applies only when set, so a range with one end open is unbounded on
    // that side.
    if (!criteria_.from.empty() || !criteria_.to.empty()) {
        const Date date = asDate(invoice.get(date_));
        if (!criteria_.from.empty() && date < criteria_.from) return false;
        if (!criteria_.to.empty() && date > criteria_.to) return false;
    }
    // Names compare whatever their case and padding: "Rossi" matches "ROSSI" stored with trailing
    // blanks.
    if (!criteria_.customer.empty() && upper(padRight(invoice.stored(customer_), kCustomerWidth)) != customerKey_)
        return false;
    // A blank SALDATO means unpaid. Asking for paid invoices rejects blank fields, and asking for
    // unpaid ones rejects the others.
    if (criteria_.paid && trim(invoice.stored(paid_)).empty() == *criteria_.paid) return false;
    if (!needle_.empty()) {
        // The lines at their full width, trailing blanks included, as one text.
        text_.clear();
        // text_ is mutable so that its buffer is reused from record to record although the call is
        // const.
        for (int pos : lines_) text_ += invoice.stored(pos);
        makeUpper(text_);
        if (text_.find(needle_) == std::string::npos) return false;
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
    // The selection is passed through std::cref, so the view calls this object and its reused
    // buffer rather than a copy.
    const SearchSelection selects(criteria, db().current());
    walkView(std::cref(selects), kInvoiceKey, [&](WorkArea& t) {
        // The count is the number of keys in the filtered view, taken before the walk.
        report.count = static_cast<int>(t.keyCount());
        // Room for the listed rows plus the two closing lines at about 114 characters each, so the
        // text is not reallocated as it grows.
        out.reserve(out.size() + (report.count + 2) * 114);
        const ReportFields f(t);
        for (t.goTop(); !t.eof(); t.skip()) {
            const Record invoice = t.record();
            const InvoiceAmounts a = computeAmounts(f.figures.read(invoice));
            out += ZSTR(asNumber(invoice.get(f.number)), 3);
            out += "  ";
            out += padRight(invoice.stored(f.customer), kCustomerWidth);
            out += "  ";
            out += asDate(invoice.get(f.date)).listText();
            out += "  ";
            out += EZSTR(a.taxable, 13);
            out += "  ";
            out += EZSTR(a.vat, 13);
            out += "  ";
            out += EZSTR(a.net, 13);
            // An "x" marks a non-blank SALDATO field, under the S heading.
            out += trim(invoice.stored(f.paid)).empty() ? "   " : "  x";
            out += kLineEnd;
            taxable += cents(a.taxable);
            vat += cents(a.vat);
            net += cents(a.net);
        }
    });
    // The grand totals are converted back from cents once, at the end.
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
        const ReportFields f(t);
        for (t.goTop(); !t.eof(); t.skip()) {
            const Record invoice = t.record();
            const std::string_view name = invoice.stored(f.customer);
            // Any other spelling, case included, closes the group and opens another, so "Rossi"
            // and "ROSSI" make two adjacent lines.
            if (name != customer) {
                closeGroup();
                customer = name;
            }
            const InvoiceFigures figures = f.figures.read(invoice);
            const InvoiceAmounts a = computeAmounts(figures);
            // VAT counts only when the invoice charges it and the file is not flat rate. The same
            // amount goes into the customer's net and the VAT total.
            const long long counted = chargesVat(figures) && !flatRate ? cents(a.vat) : 0;
            // Example: taxable 100.00, counted VAT 22.00 and withholding 20.00 add 10000 + 2200 -
            // 2000 = 10200 cents to the group's net.
            groupNet += cents(a.taxable) + counted - cents(a.withholding);
            groupWithholding += cents(a.withholding);
            lines += cents(a.lines);
            inps += cents(a.inps);
            vat += counted;
            withholding += cents(a.withholding);
        }
        // The last group is printed here, since no later record closes it.
        closeGroup();
    });
    // Taxable is lines plus INPS. Invoiced is that plus counted VAT minus withholding, all summed
    // in cents.
    const std::pair<const char*, long long> totals[] = {
        {"Totale importo", lines},
        {"Totale INPS", inps},
        {"Totale imponibile", lines + inps},
        {"Totale IVA", vat},
        {"Totale R.A.", withholding},
        {"Totale fatturato", lines + inps + vat - withholding},
    };
    out += kLineEnd;
    // CR LF goes before each line but the first, so the text ends without a line break.
    for (size_t i = 0; i < std::size(totals); ++i)
        out += std::string(i ? kLineEnd : "") + padRight(totals[i].first, 50) + "   " +
               ENSTR(amount(totals[i].second), 11);
    return out;
}

bool flatRateRegime() { return settingExists("CFG_ART1") && asBool(setting("CFG_ART1")); }

} // namespace vardo
