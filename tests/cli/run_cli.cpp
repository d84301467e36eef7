#include "cli/run_cli.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "support/work_folder.h"

namespace vardo::test {

namespace fs = std::filesystem;

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    return pclose(pipe) == 0 ? out : std::string();
}

CliResult runCli(const std::string& arguments) {
    const std::string errFile = fs::temp_directory_path() / ("vardo-cli-err-" + std::to_string(getpid()));
    std::string command = std::string(VARDO_BINARY_DIR) + "/src/vardo-cli " + arguments + " 2>" + errFile;
    CliResult r;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readFileBytes(errFile);
    fs::remove(errFile);
    return r;
}

} // namespace vardo::test
