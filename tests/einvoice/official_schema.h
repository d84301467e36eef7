#pragma once
// The official FatturaPA schema, applied by xmllint (an independent reader):
// its complaints about a document, empty when the document is valid.

#include <string>

namespace vardo::test {

std::string xmlSchemaProblems(const std::string& document);
// The folder of the official schema files and catalog.
std::string fatturapaFolder();

} // namespace vardo::test

namespace vardo {
using test::xmlSchemaProblems;
}
