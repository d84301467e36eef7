#pragma once
// Runs the real vardo-cli, as a script would.

#include <string>

namespace vardo::test {

struct CliResult {
    int code;
    std::string out, err;
};

// `arguments` as a shell would take them (quote paths).
CliResult runCli(const std::string& arguments);
// Runs a command line; its standard output, or "" when it failed.
std::string commandOutput(const std::string& command);

} // namespace vardo::test
