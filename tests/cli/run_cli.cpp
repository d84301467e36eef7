/*
 * Starts the built command-line tool through the shell and collects what it writes. runCli appends
 * the arguments unchanged, so quoting and redirections such as >/dev/full reach the shell;
 * standard error goes to a file named after this process id, which is read back and removed, while
 * runCommand supplies standard output and the status.
 */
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
    int status = 0;
    std::string out = runCommand(command, &status);
    // Output of a failed command is dropped, so callers comparing text see an empty string.
    return status == 0 ? out : std::string();
}

CliResult runCli(const std::string& arguments) {
    const std::string errFile = fs::temp_directory_path() / ("vardo-cli-err-" + std::to_string(getpid()));
    // "2>" after the arguments redirects only the tool's stderr; a stdout redirection inside the
    // arguments still applies.
    std::string command = std::string(VARDO_BINARY_DIR) + "/src/vardo-cli " + arguments + " 2>" + errFile;
    CliResult r;
    r.out = runCommand(command, &r.code);
    r.err = readFileBytes(errFile);
    fs::remove(errFile);
    return r;
}

} // namespace vardo::test
