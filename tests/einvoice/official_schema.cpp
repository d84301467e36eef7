/*
 * Validates a document against the official FatturaPA schema by writing it to a fresh temporary
 * file and running xmllint on it with the network off and the schema folder's catalog. It returns
 * xmllint's output, errors included, only when xmllint fails.
 */
#include "einvoice/official_schema.h"

#include "support/work_folder.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vardo::test {

std::string fatturapaFolder() { return VARDO_FATTURAPA_DIR; }

std::string xmlSchemaProblems(const std::string& document) {
    char name[] = "/tmp/vardo-xml-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return "cannot create a temporary file";
    ::close(fd);
    std::ofstream(name, std::ios::binary) << document;
    const std::string folder = fatturapaFolder();
    const std::string command = "XML_CATALOG_FILES='" + folder + "/catalog.xml' xmllint --nonet --noout --schema '" +
                                folder + "/Schema_del_file_xml_FatturaPA_v1.2.2.xsd' '" + name + "' 2>&1";
    int status = -1;
    const std::string output = runCommand(command, &status);
    std::filesystem::remove(name);
    return status == 0 ? std::string() : output;
}

} // namespace vardo::test
