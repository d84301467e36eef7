#pragma once
// The customer archive CLIENTI.DBF of the working folder, as every part of the
// program reaches it: open in a further work area under its alias CLIENTI, in
// the order of its name index (upper-case name, deleted customers left out),
// closed again with a return to the work area that was current before.
//
// Look-ups open it shared for a moment; the archive window holds it
// exclusively. A shared open waits, behind the engine's wait box, while the
// archive window of another instance holds it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/record.h"

namespace vardo {

class WorkArea;

// One customer record: the character fields without their trailing blanks
// (writing fills them again), the withholding flag as a bool.
struct Customer {
    std::string RAGSOC;
    std::array<std::string, 5> DESCR; // DESCR1 to DESCR5
    std::string COGNOMEPF, NOMEPF, INTESTAZ, INDIRIZZO, LOCALITA, PROVINCIA, CAP, PIVA, CODFISC,
        PAGAMENTO;
    bool RITACC = false;
    std::string MODPAG, CODICESDI, PEC;

    bool operator==(const Customer&) const = default;
};

// The archive open in a further work area, with its name index controlling and
// the first customer current. Closed by the destructor (or close()), which
// makes the previously current work area current again.
class CustomerArchive {
public:
    enum class Mode { Shared, Exclusive };

    // Waits while another instance holds the file in a conflicting mode; a file
    // error (missing or damaged archive) raises VardoError with nothing left open.
    explicit CustomerArchive(Mode mode);
    ~CustomerArchive();
    CustomerArchive(const CustomerArchive&) = delete;
    CustomerArchive& operator=(const CustomerArchive&) = delete;

    WorkArea& table();
    void close();

    // The first customer, in index order, whose upper-case name begins with the
    // given name in upper case (trailing blanks of the name ignored): the
    // invoice editor's rule. The customer becomes current; nullopt (at the end
    // position) when none.
    std::optional<Customer> findByPrefix(const std::string& name);
    // The first customer whose whole upper-case name equals the given name in
    // upper case, both taken at the field's 35 characters: the electronic
    // invoice's rule. The customer becomes current; nullopt when none.
    std::optional<Customer> findByName(const std::string& name);

private:
    int area_ = 0;
    int previous_ = 0;
};

// The current record of the archive's work area.
Customer readCustomer(WorkArea& table);
// Every field of the customer's record (RITACC as the paid marker or a blank).
FieldValues customerFields(const Customer& customer);
// Puts every field into the current record.
void putCustomer(WorkArea& table, const Customer& customer);

// The invoice editor's customer lists: three parallel lists in index order,
// each beginning with an empty entry.
struct CustomerLists {
    std::vector<std::string> names;
    std::vector<std::string> payments;
    std::vector<bool> withholding;
};

// ACLIENTI of the invoice editor. When the archive cannot be opened (its error
// already shown), the lists as far as they were built, at least the empty entries.
CustomerLists ACLIENTI();
// ACLIENTI of the search: the names alone, in index order, without an empty
// first entry; empty when the archive cannot be opened.
std::vector<std::string> customerNames();

// A look-up in one step: opens the archive shared, finds the customer whose
// whole name matches (findByName), closes it. A file error raises VardoError
// for the caller's guarded step.
std::optional<Customer> customerNamed(const std::string& name);

} // namespace vardo
