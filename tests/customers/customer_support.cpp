/*
 * Builds customers carrying a name, also copied to the first description line, plus optional
 * payment terms and withholding flag, and writes them into the CLIENTI archive each CustomerTest
 * creates empty. addCustomers closes the archive afterwards and selects again the area that was
 * current, so a table the fixture opened stays current.
 */
#include "customer_support.h"

#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"

#include <algorithm>

namespace vardo::test {

Customer customer(const std::string& name, const std::string& payment, bool withholding) {
    Customer c;
    c.RAGSOC = name;
    c.DESCR[0] = name;
    c.PAGAMENTO = payment;
    c.RITACC = withholding;
    return c;
}

CustomerTest::CustomerTest() { Engine::create("CLIENTI", customerSchema()); }

void CustomerTest::addCustomers(const std::vector<Customer>& customers,
                                const std::vector<std::string>& deleted) {
    const int previous = db().currentNumber();
    DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
    WorkArea& a = db().current();
    for (const Customer& c : customers) {
        a.append();
        putCustomer(a, c);
        // Matched by exact name, so every customer of a listed name is marked.
        if (std::find(deleted.begin(), deleted.end(), c.RAGSOC) != deleted.end()) a.markDeleted();
    }
    DBCLOSE();
    db().select(previous);
}

} // namespace vardo::test
