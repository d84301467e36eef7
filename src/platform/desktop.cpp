#include "platform/desktop.h"

#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "platform/cp1252.h"
#include "platform/os.h"

extern char** environ;

namespace vardo::os {

std::string userCacheFolder(const std::string& sub) {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        base = utf8ToCp1252(cache);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = utf8ToCp1252(home) + "/.cache";
    else
        return {};
    // Each level may be missing on a fresh account.
    std::string folder = base;
    for (const std::string& level : {std::string(), std::string("/vardo"), "/" + sub}) {
        folder += level;
        // Whether it could be made is told by isDirectory below.
        if (!isDirectory(folder)) static_cast<void>(makeDirectory(folder));
    }
    return isDirectory(folder) ? folder : std::string();
}

void removeOldFiles(const std::string& folder, int days) {
    std::vector<DirEntry> entries;
    if (listDirectory(folder, entries) != Ok) return;
    const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(days) * 24 * 3600;
    for (const DirEntry& entry : entries) {
        if (entry.directory) continue;
        const std::string path = folder + "/" + entry.name;
        struct stat info;
        // A file that cannot go now is tried again at the next mailing.
        if (::stat(cp1252ToUtf8(path).c_str(), &info) == 0 && info.st_mtime < limit)
            static_cast<void>(removeFile(path));
    }
}

bool mailWithDesktop(const std::string& path) {
    const std::string native = cp1252ToUtf8(path);
    const char* argv[] = {"xdg-email", "--attach", native.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    // xdg-email hands over to the mail program and returns; the message is
    // written and sent later, from the file that stays where it is.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vardo::os
