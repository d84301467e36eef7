/*
 * Gives each test its own folder: the constructor creates a unique folder under the system
 * temporary folder with mkdtemp, adds a "temp" subfolder, makes the folder current and points TEMP
 * at "temp", remembering the old folder and TEMP. The destructor undoes these steps in reverse and
 * deletes the tree. The free helpers read or write whole files in binary and run shell commands,
 * capturing their output.
 */
#include "support/work_folder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace vardo::test {

namespace fs = std::filesystem;

WorkFolder::WorkFolder() {
    std::string pattern = (fs::temp_directory_path() / "vardo-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in the buffer itself, which is why it gets pattern.data() and
    // not a copy.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::create_directory(temp());
    previousDir_ = fs::current_path().string();
    fs::current_path(path_);
    // Whether TEMP existed decides whether the destructor restores the old value or unsets it.
    if (const char* t = std::getenv("TEMP")) {
        hadTemp_ = true;
        previousTemp_ = t;
    }
    setenv("TEMP", temp().c_str(), 1);
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing; it leaves the folder before
    // removing it.
    fs::current_path(previousDir_, ec);
    if (hadTemp_)
        setenv("TEMP", previousTemp_.c_str(), 1);
    else
        unsetenv("TEMP");
    fs::remove_all(path_, ec);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string runCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int rc = pclose(pipe);
    // A command ended by a signal gives -1 rather than an exit code.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

} // namespace vardo::test
