/*
 * Opens the customer archive in a work area of its own, indexed by upper-case name with a
 * temporary condition that leaves deleted records out, and converts between its records and
 * Customer values. The constructor takes the current work area number first, so close() can select
 * it again however the object ends. Close can come from a failed constructor, from a caller and
 * again from the destructor. ACLIENTI and customerNames open the archive shared inside guarded
 * steps and walk it in index order. customerNamed lets a file error reach its caller.
 */
#include "customers/archive.h"

#include "common/error.h"
#include "common/format.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"

namespace vardo {

namespace {

// Width of RAGSOC in the record: findByName pads to it, so "Rossi" seeks ROSSI followed by 30
// blanks and matches only a whole stored key.
constexpr size_t kNameWidth = 35;
// Indexed like Customer::DESCR; readCustomer and customerFields both walk it, so the two stay in
// step.
const char* const kDescrFields[] = {"DESCR1", "DESCR2", "DESCR3", "DESCR4", "DESCR5"};

} // namespace

// previous_ is taken before DBOPEN changes the current area.
CustomerArchive::CustomerArchive(Mode mode) : previous_(db().currentNumber()) {
    try {
        DBOPEN(true, "CLIENTI", "CLIENTI", mode == Mode::Shared, false);
        // Set only once DBOPEN succeeded; if the open throws, area_ stays 0 and close() skips
        // DBCLOSE but still reselects previous_.
        area_ = db().currentNumber();
        WorkArea& a = db().current();
        // Set before ORDBUILD so that it applies to the order built on the next line.
        a.setOrderCondition({.text = "!DELETED()", .temporary = true});
        ORDBUILD("CLIENTI", "CLIENTI", "UPPER( FIELD -> ragsoc )");
    } catch (...) {
        // Leaves nothing open before the error goes on to the caller.
        close();
        throw;
    }
}

CustomerArchive::~CustomerArchive() {
    // A close that fails has nothing left to save: the archive is written
    // record by record as customers are saved.
    try {
        close();
    } catch (const VardoError&) {
    }
}

WorkArea& CustomerArchive::table() { return db().area(area_); }

void CustomerArchive::close() {
    // Resetting area_ to 0 makes a second close, such as the destructor's after an explicit
    // close(), only reselect previous_.
    if (area_ != 0 && db().area(area_).used()) {
        db().select(area_);
        DBCLOSE();
    }
    area_ = 0;
    db().select(previous_);
}

std::optional<Customer> CustomerArchive::findByPrefix(const std::string& name) {
    WorkArea& a = table();
    // Seeks with an unpadded key, so "ros " seeks ROS and the first name beginning with it is
    // found.
    if (!a.seek(upper(trimRight(name)))) return std::nullopt;
    return readCustomer(a);
}

std::optional<Customer> CustomerArchive::findByName(const std::string& name) {
    WorkArea& a = table();
    if (!a.seek(upper(padRight(name, kNameWidth)))) return std::nullopt;
    return readCustomer(a);
}

Customer readCustomer(WorkArea& t) {
    auto text = [&t](const char* field) { return trimRight(t.text(field)); };
    Customer c;
    c.RAGSOC = text("RAGSOC");
    for (size_t k = 0; k < c.DESCR.size(); ++k) c.DESCR[k] = text(kDescrFields[k]);
    c.COGNOMEPF = text("COGNOMEPF");
    c.NOMEPF = text("NOMEPF");
    c.INTESTAZ = text("INTESTAZ");
    c.INDIRIZZO = text("INDIRIZZO");
    c.LOCALITA = text("LOCALITA");
    c.PROVINCIA = text("PROVINCIA");
    c.CAP = text("CAP");
    c.PIVA = text("PIVA");
    c.CODFISC = text("CODFISC");
    c.PAGAMENTO = text("PAGAMENTO");
    // Compared untrimmed: true only when the field holds exactly the one-character marker.
    c.RITACC = t.text("RITACC") == std::string(1, kPaidMarker);
    c.MODPAG = text("MODPAG");
    c.CODICESDI = text("CODICESDI");
    c.PEC = text("PEC");
    return c;
}

FieldValues customerFields(const Customer& c) {
    // RAGSOC first, then DESCR1 to DESCR5; putCustomer writes them in this order.
    FieldValues fields{{"RAGSOC", c.RAGSOC}};
    for (size_t k = 0; k < c.DESCR.size(); ++k) fields.emplace_back(kDescrFields[k], c.DESCR[k]);
    fields.insert(fields.end(), {{"COGNOMEPF", c.COGNOMEPF},
                                 {"NOMEPF", c.NOMEPF},
                                 {"INTESTAZ", c.INTESTAZ},
                                 {"INDIRIZZO", c.INDIRIZZO},
                                 {"LOCALITA", c.LOCALITA},
                                 {"PROVINCIA", c.PROVINCIA},
                                 {"CAP", c.CAP},
                                 {"PIVA", c.PIVA},
                                 {"CODFISC", c.CODFISC},
                                 {"PAGAMENTO", c.PAGAMENTO},
                                 {"RITACC", std::string(1, c.RITACC ? kPaidMarker : ' ')},
                                 {"MODPAG", c.MODPAG},
                                 {"CODICESDI", c.CODICESDI},
                                 {"PEC", c.PEC}});
    return fields;
}

void putCustomer(WorkArea& t, const Customer& c) {
    for (const auto& [field, value] : customerFields(c)) t.put(field, value);
}

CustomerLists ACLIENTI() {
    // Each list starts with its empty entry, so index k refers to the same customer in all three.
    CustomerLists lists{{""}, {""}, {false}};
    guarded([&] {
        CustomerArchive archive(CustomerArchive::Mode::Shared);
        for (WorkArea& a = archive.table(); !a.eof(); a.skip()) {
            // Read whole before adding, so that the three lists stay parallel.
            const Customer c = readCustomer(a);
            lists.names.push_back(c.RAGSOC);
            lists.payments.push_back(c.PAGAMENTO);
            lists.withholding.push_back(c.RITACC);
        }
    });
    return lists;
}

std::vector<std::string> customerNames() {
    std::vector<std::string> names;
    guarded([&] {
        CustomerArchive archive(CustomerArchive::Mode::Shared);
        for (WorkArea& a = archive.table(); !a.eof(); a.skip())
            names.push_back(trimRight(a.text("RAGSOC")));
    });
    return names;
}

// Not guarded: a file error propagates, and the archive's destructor closes it on that path as
// well.
std::optional<Customer> customerNamed(const std::string& name) {
    CustomerArchive archive(CustomerArchive::Mode::Shared);
    return archive.findByName(name);
}

} // namespace vardo
