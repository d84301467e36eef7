/*
 * Shared by the table tests. The fixture points the run's temp path into its own working folder
 * and closes every table at teardown. Little-endian helpers read and patch header fields inside
 * file bytes, and rawTable builds a table file byte by byte as another program could write it.
 * OtherProcess forks a child that runs a body and talks to the parent one byte at a time over two
 * pipes, and runPython runs a script and returns its combined output.
 */
#include "store_support.h"

#include "common/error.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "store/utilities.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vardo::test {

StoreTest::StoreTest() {
    runState().reset();
    // The trailing slash lets temporary names be appended directly, so view and temporary indexes
    // land inside the test's folder.
    run().ACS_TEMP = folder.temp() + "/";
}

StoreTest::~StoreTest() {
    try {
        // No exception may leave a destructor, so a failing close becomes a test failure instead.
        CLOSEALL();
    } catch (...) {
        ADD_FAILURE() << "closing the tables failed";
    }
    runState().reset();
    user.finish();
}

unsigned readU16(const std::string& b, size_t at) {
    // Bytes 0xA2, 0x02 give 0x02A2 = 674; the unsigned char casts keep bytes of 0x80 and above
    // from sign-extending.
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned readU32(const std::string& b, size_t at) {
    return readU16(b, at) | readU16(b, at + 2) << 16;
}
void writeU16(std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void writeU32(std::string& b, size_t at, unsigned v) {
    writeU16(b, at, v & 0xFFFF);
    writeU16(b, at + 2, v >> 16);
}

std::string rawTable(const std::vector<RawField>& fields, const std::vector<std::string>& records,
                     RawTableOptions options) {
    // Two fields with a one-byte terminator give 32 * 3 + 1 = 97.
    const size_t headerLength =
        32 * (fields.size() + 1) + static_cast<size_t>(options.terminatorBytes);
    unsigned recordLength = 1;
    for (const auto& f : fields) recordLength += static_cast<unsigned>(f.width);
    std::string b(headerLength, '\0');
    b[0] = static_cast<char>(options.version);
    b[1] = 124;
    b[2] = 1;
    b[3] = 1;
    writeU32(b, 4, static_cast<unsigned>(records.size()));
    writeU16(b, 8, static_cast<unsigned>(headerLength));
    writeU16(b, 10, recordLength);
    b[29] = static_cast<char>(options.codePage);
    for (size_t i = 0; i < fields.size(); ++i) {
        size_t d = 32 * (i + 1);
        b.replace(d, fields[i].name.size(), fields[i].name);
        b[d + 11] = fields[i].type;
        b[d + 16] = static_cast<char>(fields[i].width);
        b[d + 17] = static_cast<char>(fields[i].decimals);
    }
    // Carriage return right after the last descriptor; with a two-byte terminator the byte after
    // it stays zero.
    b[32 * (fields.size() + 1)] = 13;
    // Records are copied verbatim, so each string must supply its own deletion flag and exact
    // width.
    for (const auto& r : records) b += r;
    b += '\x1A';
    return b;
}

OtherProcess::OtherProcess(std::function<void(OtherProcess&)> body) {
    // Both pipes exist before fork, so parent and child each inherit all four ends.
    if (pipe(toChild_) != 0 || pipe(toParent_) != 0) throw std::runtime_error("pipe failed");
    // Flushing stdio first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        child_ = true;
        close(toChild_[1]);
        close(toParent_[0]);
        int code = 0;
        try {
            body(*this);
        } catch (...) {
            code = 1;
        }
        // _exit skips destructors and atexit handlers, so the child's copy of the test's state is
        // never torn down.
        _exit(code);
    }
    // With the child's ends closed here, a read on toParent_ returns end of file once the child is
    // gone, and receive gives 0.
    close(toChild_[0]);
    close(toParent_[1]);
}

OtherProcess::~OtherProcess() {
    if (child_) return;
    if (!ended_) {
        kill();
        wait();
    }
    close(toChild_[1]);
    close(toParent_[0]);
}

void OtherProcess::send(char c) {
    int fd = child_ ? toParent_[1] : toChild_[1];
    if (write(fd, &c, 1) != 1 && !child_) ADD_FAILURE() << "the other process has gone";
}

char OtherProcess::receive() {
    int fd = child_ ? toChild_[0] : toParent_[0];
    char c = 0;
    return read(fd, &c, 1) == 1 ? c : 0;
}

int OtherProcess::wait() {
    if (!ended_) {
        // Reaped only once; the status is kept so later calls return the same value, with SIGKILL
        // giving -9.
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
}

void OtherProcess::kill() {
    ::kill(pid_, SIGKILL);
}

std::string runPython(const std::string& script) {
    std::string file = "script.py";
    std::ofstream(file) << script;
    int status = 0;
    // Standard error is merged into the returned output, so a failing script's traceback is
    // printed by the status check.
    std::string out = runCommand("/usr/bin/python3 " + file + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

} // namespace vardo::test
