/*
 * Starts the test mail server in a forked child that runs the Python script with python3, with its
 * output sent to server.log in the folder. The constructor waits for the script to write a port
 * file there. It polls every 50 ms, at most 600 times (about 30 seconds), and stops early if the
 * child has already exited. Without the port file it throws. The destructor ends the child with
 * SIGTERM and reaps it. The accessors read the files the server leaves in the folder, and give an
 * empty string for any file not there.
 */
#include "support/mail_server.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/work_folder.h"

namespace vardo::test {

namespace fs = std::filesystem;

MailServer::MailServer(const std::string& folder, const std::string& user, const std::string& password, bool silent)
    : folder_(folder) {
    fs::create_directories(folder);
    const std::string script = std::string(VARDO_SOURCE_DIR) + "/tests/support/smtps_server.py";
    pid_ = ::fork();
    if (pid_ == 0) {
        // Its chatter goes to a log of its own, never to the test's output.
        const std::string log = folder + "/server.log";
        // If the log cannot be opened, the child keeps writing to the test's own output.
        if (FILE* f = std::fopen(log.c_str(), "w")) {
            ::dup2(::fileno(f), 1);
            ::dup2(::fileno(f), 2);
        }
        ::execl("/usr/bin/python3", "python3", script.c_str(), folder.c_str(), user.c_str(), password.c_str(),
                silent ? "silent" : "talk", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Making the keys takes a moment on a busy machine.
    for (int i = 0; i < 600 && !fs::exists(folder + "/port"); ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Set to -1 so the destructor sends no signal to a child already reaped.
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!fs::exists(folder + "/port")) throw std::runtime_error("the mail server did not start");
    port_ = std::stoi(readFileBytes(folder + "/port"));
}

MailServer::~MailServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

namespace {
std::string readIfThere(const std::string& path) { return fs::exists(path) ? readFileBytes(path) : std::string(); }
} // namespace

std::string MailServer::message(int n) const { return readIfThere(folder_ + "/message-" + std::to_string(n) + ".eml"); }
std::string MailServer::envelope(int n) const {
    return readIfThere(folder_ + "/message-" + std::to_string(n) + ".envelope");
}
std::string MailServer::attachment(int n, const std::string& name) const {
    return readIfThere(folder_ + "/" + std::to_string(n) + "-" + name);
}

} // namespace vardo::test
