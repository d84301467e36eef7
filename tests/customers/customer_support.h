#pragma once
// What the customer tests share: a working folder with a customer archive, and
// customers put into it as a user of the archive window would leave them.

#include "customers/archive.h"
#include "../store/store_support.h"

#include <string>

namespace vardo::test {

// A customer with a name and, when given, its payment terms and withholding flag.
Customer customer(const std::string& name, const std::string& payment = {}, bool withholding = false);

class CustomerTest : public StoreTest {
protected:
    // An empty CLIENTI.DBF in the working folder.
    CustomerTest();
    // Appends the customers to the archive, marking deleted those named in `deleted`.
    static void addCustomers(const std::vector<Customer>& customers,
                             const std::vector<std::string>& deleted = {});
};

} // namespace vardo::test
