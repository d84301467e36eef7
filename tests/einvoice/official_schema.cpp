#include "einvoice/official_schema.h"

#include <cstdio>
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
    std::string output;
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        status = ::pclose(pipe);
    }
    std::filesystem::remove(name);
    return status == 0 ? std::string() : output;
}

} // namespace vardo::test
