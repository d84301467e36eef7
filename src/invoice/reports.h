#pragma once
// The two reports over a whole invoice file, the search result and the totals
// per customer: plain Windows-1252 text in a fixed-width layout with CR LF
// between lines. The program shows them in a dialog and vardo-cli prints them,
// so both are built here, once.

#include <optional>
#include <string>
#include <vector>

#include "common/date.h"

namespace vardo {

class Record;
class WorkArea;

// What the person asks the search for; every part left empty sets no condition.
struct SearchCriteria {
    Date from, to;             // both end days included
    std::string customer;      // a customer name as the archive holds it
    std::string description;   // text to find in the lines; trailing blanks ignored
    std::optional<bool> paid;  // nullopt: paid or not
};

// The selection of the search, judged on the invoice records of one table.
// The person's texts are compared as data, whatever characters they hold.
class SearchSelection {
public:
    SearchSelection(const SearchCriteria& criteria, const WorkArea& table);
    bool operator()(const Record& invoice) const;

private:
    SearchCriteria criteria_;
    std::string customerKey_; // upper case, 35 characters
    std::string needle_;      // upper case, without trailing blanks
    int number_, date_, customer_, paid_;
    std::vector<int> lines_;  // DESCR01 to DESCR10
    mutable std::string text_; // the lines of the record being judged
};

struct SearchReport {
    std::string text;
    int count = 0; // invoices listed
};

// The search result over the invoice table that is current, in invoice order.
// The table's order and current record are the same afterwards; an error
// while the view is built or walked is raised to the caller.
SearchReport searchReport(const SearchCriteria& criteria);

// The totals per customer of the invoice table that is current. `flatRate` is
// the file's CFG_ART1: no VAT is counted under it.
std::string totalsReport(bool flatRate);
// CFG_ART1 of the settings loaded; false when they do not name it.
bool flatRateRegime();

} // namespace vardo
