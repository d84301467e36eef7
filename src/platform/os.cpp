/*
 * Wraps POSIX file calls for a program that keeps paths as Windows-1252: paths go through sys() on
 * the way in and ours() on the way out, and system errors are mapped onto SysError codes by
 * fromErrno. A File holds one descriptor and carries its sharing mode as an open-file-description
 * lock on the single byte kShareByte, apart from the region locks taken with lockRegion. Writes
 * that must not leave a half-made file go to a temporary beside the target, are synced, and are
 * then renamed over it. A process-wide fault plan can fail or stop the truncate, write, sync and
 * rename steps.
 */
#include "platform/os.h"

#include "platform/cp1252.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vardo::os {

namespace {

// Paths are Windows-1252 in the program and UTF-8 for the system.
std::string sys(const std::string& path) { return cp1252ToUtf8(path); }
std::string ours(const char* name) { return utf8ToCp1252(name); }

// The byte whose lock carries the sharing mode: just past the highest offset
// the table lock regions reach (4000000001 + 294967295).
constexpr off_t kShareByte = 4294967296LL;

// "a" gives "." and "/a" gives "/".
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// F_OFD_SETLK locks belong to the open file description rather than the process. Two File objects
// in one process therefore conflict as two processes would, and closing one descriptor releases
// only its own locks.
bool setLock(int fd, short type, off_t off, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = len;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when a lock of `type` on the region would conflict with someone else's.
bool lockWouldConflict(int fd, short type, off_t off, off_t len) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = len;
    // A query that fails counts as a conflict.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
    return fl.l_type != F_UNLCK;
}

// Shared takes a read lock, which other read locks allow. Exclusive takes a write lock, which
// refuses any other holder.
SysError takeShareLock(int fd, bool writable, File::Share share) {
    if (share == File::Share::None) return Ok;
    if (share == File::Share::Shared) {
        return setLock(fd, F_RDLCK, kShareByte, 1) ? Ok : SharingViolation;
    }
    if (writable) return setLock(fd, F_WRLCK, kShareByte, 1) ? Ok : SharingViolation;
    // A read-only descriptor cannot hold a write lock: it can only make sure
    // that nobody else holds the file at this moment.
    return lockWouldConflict(fd, F_WRLCK, kShareByte, 1) ? SharingViolation : Ok;
}

FaultPlan& faultPlan() {
    static FaultPlan plan;
    return plan;
}

// What the fault plan makes of a step; a stop never returns.
Fault faultAt(FileStep step, const std::string& path) {
    const FaultPlan& plan = faultPlan();
    if (!plan) return Fault::None;
    const Fault fault = plan(step, path);
    // SIGKILL ends the process at once, with no destructors run and no buffers flushed.
    if (fault == Fault::Stop) ::kill(::getpid(), SIGKILL);
    return fault;
}

SysError failureOf(Fault fault) {
    switch (fault) {
    case Fault::IoError: return OtherError;
    case Fault::DiskFull:
    // At a truncate, sync or rename, a planned short write fails as disk full.
    case Fault::ShortWrite: return DiskFull;
    default: return Ok;
    }
}

SysError injected(FileStep step, const std::string& path) {
    return failureOf(faultAt(step, path));
}

} // namespace

FaultPlan setFaultPlan(FaultPlan plan) {
    // Swaps the plans, so the caller gets the previous plan back to restore later.
    std::swap(faultPlan(), plan);
    return plan;
}

SysError fromErrno(int err, const std::string& path) {
    switch (err) {
    case 0: return Ok;
    case ENOENT:
        // ENOENT is told apart by the parent folder: a missing folder gives PathNotFound and a
        // missing file gives FileNotFound. With no path it is always FileNotFound.
        if (!path.empty() && !isDirectory(parentOf(path))) return PathNotFound;
        return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return AccessDenied;
    case EROFS: return WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return SharingViolation;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EEXIST:
    case ENOTEMPTY: return FileExists;
    case ENAMETOOLONG: return NameTooLong;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENOTCONN:
    case ESTALE: return NotReady;
    default: return OtherError;
    }
}

std::string describe(int sysError) {
    switch (sysError) {
    case Ok: return "no error";
    case FileNotFound: return "file not found";
    case PathNotFound: return "path not found";
    case TooManyOpenFiles: return "too many open files";
    case AccessDenied: return "access denied";
    case WriteProtected: return "write protected";
    case NotReady: return "device not ready";
    case SharingViolation: return "sharing violation";
    case LockViolation: return "lock violation";
    case FileExists: return "file exists";
    case CannotMakeEntry: return "cannot make directory entry";
    case DiskFull: return "disk full";
    case NameTooLong: return "file name too long";
    default: return "I/O error";
    }
}

File::File(File&& other) noexcept
    : fd_(other.fd_), writable_(other.writable_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        writable_ = other.writable_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

File::~File() { close(); }

SysError File::open(const std::string& path, Access access, Share share) {
    // Closes any current descriptor first, so a failed open leaves the File closed.
    close();
    bool rw = access == Access::ReadWrite;
    int fd = ::open(sys(path).c_str(), (rw ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno, path);
    struct stat st {};
    // A folder can be opened read-only on POSIX, but here it is refused as AccessDenied.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return AccessDenied;
    }
    SysError err = takeShareLock(fd, rw, share);
    // A file replaced by a rename (a pack, a rebuild) between the open and the
    // lock leaves this descriptor on the old, nameless file: that open lost the
    // race and must be tried again, as if the file had been in use.
    struct stat named {};
    // Checked only when a share lock was taken. A failed stat also counts as having lost the race.
    if (err == Ok && share != Share::None &&
        (::stat(sys(path).c_str(), &named) != 0 || named.st_ino != st.st_ino ||
         named.st_dev != st.st_dev))
        err = SharingViolation;
    if (err != Ok) {
        ::close(fd);
        return err;
    }
    fd_ = fd;
    writable_ = rw;
    path_ = path;
    return Ok;
}

SysError File::create(const std::string& path, Share share) {
    close();
    // Take the sharing lock before truncating, so that a file held by another
    // instance is never emptied under it.
    int fd = ::open(sys(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fromErrno(errno, path);
    // A Share::None create still takes Exclusive for the truncate and drops it again after.
    SysError err = takeShareLock(fd, true, share == Share::None ? Share::Exclusive : share);
    if (err == Ok) err = injected(FileStep::Truncate, path);
    if (err == Ok && ftruncate(fd, 0) != 0) err = fromErrno(errno, path);
    // On failure the descriptor is closed, but a file that the open just created stays behind,
    // empty.
    if (err != Ok) {
        ::close(fd);
        return err;
    }
    if (share == Share::None) setLock(fd, F_UNLCK, kShareByte, 1);
    fd_ = fd;
    writable_ = true;
    path_ = path;
    return Ok;
}

void File::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    writable_ = false;
    path_.clear();
}

SysError File::readAt(uint64_t off, void* buf, size_t n, size_t& got) const {
    // Reads until n bytes or the end of the file, retrying on EINTR. Ok with got < n means the
    // file ended.
    got = 0;
    auto* p = static_cast<char*>(buf);
    while (got < n) {
        ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(off + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return fromErrno(errno);
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return Ok;
}

SysError File::writeAt(uint64_t off, const void* buf, size_t n) {
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    const Fault fault = faultAt(FileStep::Write, path_);
    // A planned short write sends only the first half and then reports DiskFull: n = 10 writes 5
    // bytes.
    if (fault == Fault::ShortWrite) n /= 2;
    else if (SysError err = failureOf(fault)) return err;
    while (done < n) {
        ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return fromErrno(errno);
        }
        // A write that makes no progress would loop forever, so it is taken as a full disk.
        if (r == 0) return DiskFull;
        done += static_cast<size_t>(r);
    }
    return fault == Fault::ShortWrite ? DiskFull : Ok;
}

SysError File::size(uint64_t& out) const {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return fromErrno(errno);
    out = static_cast<uint64_t>(st.st_size);
    return Ok;
}

SysError File::truncate(uint64_t len) {
    if (SysError err = injected(FileStep::Truncate, path_)) return err;
    return ftruncate(fd_, static_cast<off_t>(len)) == 0 ? Ok : fromErrno(errno);
}

SysError File::sync() {
    if (SysError err = injected(FileStep::Sync, path_)) return err;
    // fdatasync flushes the data and the metadata needed to read it back, but not the timestamps.
    return fdatasync(fd_) == 0 ? Ok : fromErrno(errno);
}

bool File::lockRegion(uint64_t off, uint64_t len) {
    // Follows the access the file was opened with. Read-only holders take read locks and can share
    // a region; a read-write holder excludes everyone else.
    return setLock(fd_, writable_ ? F_WRLCK : F_RDLCK, static_cast<off_t>(off),
                   static_cast<off_t>(len));
}

void File::unlockRegion(uint64_t off, uint64_t len) {
    setLock(fd_, F_UNLCK, static_cast<off_t>(off), static_cast<off_t>(len));
}

SysError FileView::map(const File& file, uint64_t length) {
    unmap();
    // Zero length maps nothing and leaves the view empty, since mmap refuses a zero length.
    if (length == 0) return Ok;
    void* p = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED,
                     file.fd_, 0);
    if (p == MAP_FAILED) return fromErrno(errno);
    data_ = static_cast<const char*>(p);
    length_ = length;
    return Ok;
}

void FileView::unmap() {
    if (data_) ::munmap(const_cast<char*>(data_), static_cast<size_t>(length_));
    data_ = nullptr;
    length_ = 0;
}

bool sharingConflict(const std::string& path, File::Share wanted) {
    int fd = ::open(sys(path).c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened counts as a conflict, while Share::None never conflicts.
    if (fd < 0) return true;
    bool conflict = false;
    if (wanted != File::Share::None) {
        short type = wanted == File::Share::Exclusive ? F_WRLCK : F_RDLCK;
        conflict = lockWouldConflict(fd, type, kShareByte, 1);
    }
    ::close(fd);
    return conflict;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(sys(path).c_str(), &st) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // Same device and inode means the same file reached by two names. The result is false when
    // either file is missing.
    return ::stat(sys(a).c_str(), &sa) == 0 && ::stat(sys(b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(sys(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findCaseless(const std::string& path) {
    // An exact match is kept. Otherwise the folder, which must exist as written, is scanned in
    // readdir order for the first name equal under strcasecmp. The path is returned unchanged when
    // nothing matches.
    if (exists(path)) return path;
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(sys(folder).c_str());
    if (!dir) return path;
    std::string found = path;
    while (dirent* e = readdir(dir)) {
        std::string entry = ours(e->d_name);
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
            // Only the last part takes the entry's case: "Data/inv.cfg" can become "Data/INV.CFG".
            found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + entry;
            break;
        }
    }
    closedir(dir);
    return found;
}

SysError removeFile(const std::string& path) {
    return ::unlink(sys(path).c_str()) == 0 ? Ok : fromErrno(errno, path);
}

namespace {
void syncFolderOf(const std::string& path) {
    int dfd = ::open(sys(parentOf(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        // Syncing the folder makes the rename itself survive a crash, not only the file's data.
        fsync(dfd);
        ::close(dfd);
    }
}
} // namespace

SysError replaceFile(const std::string& from, const std::string& to) {
    // A refused rename leaves the old target whole.
    if (SysError err = injected(FileStep::Rename, to)) return err;
    // rename swaps the target in one step, so readers see either the old file or the new one,
    // never a mix.
    if (::rename(sys(from).c_str(), sys(to).c_str()) != 0) return fromErrno(errno, to);
    syncFolderOf(to);
    return Ok;
}

namespace {

// A file beside `path` that only this process writes.
std::string besideTemp(const std::string& path) { return path + ".~tmp" + std::to_string(getpid()); }

} // namespace

SysError copyFile(const std::string& from, const std::string& to) {
    File in;
    // While the copy runs, another holder cannot take the source exclusively; the copy fails if
    // one already holds it.
    if (SysError err = in.open(from, File::Access::Read, File::Share::Shared)) return err;
    // The copy is written beside the target and renamed over it once whole,
    // so the target is never a partial copy, whatever stops this.
    const std::string temp = besideTemp(to);
    File out;
    // The temporary's name ends in this pid, the suffix that removeStaleWrites parses.
    if (SysError err = out.create(temp, File::Share::Exclusive)) return err;
    std::vector<char> buf(1 << 20);
    uint64_t off = 0;
    SysError err = Ok;
    for (;;) {
        size_t got = 0;
        // Each pass moves up to 1 MiB at the same offset in both files, and the loop stops at the
        // end of the file or at the first error.
        if ((err = in.readAt(off, buf.data(), buf.size(), got)) || got == 0) break;
        if ((err = out.writeAt(off, buf.data(), got))) break;
        off += got;
    }
    // Synced before the rename, so the target name never points to unflushed data.
    if (err == Ok) err = out.sync();
    out.close();
    if (err == Ok) err = replaceFile(temp, to);
    // Any failure removes the temporary and leaves the target as it was.
    if (err != Ok) ::unlink(sys(temp).c_str());
    return err;
}

SysError writeFileAtomic(const std::string& path, const std::string& data) {
    const std::string temp = besideTemp(path);
    File out;
    SysError err = out.create(temp, File::Share::None);
    if (err == Ok) err = out.writeAt(0, data.data(), data.size());
    if (err == Ok) err = out.sync();
    out.close();
    if (err == Ok) err = replaceFile(temp, path);
    if (err != Ok) ::unlink(sys(temp).c_str());
    return err;
}

void removeStaleWrites(const std::string& folder) {
    std::vector<DirEntry> entries;
    if (listDirectory(folder, entries) != Ok) return; // nothing readable, nothing to clean
    const std::string marker = ".~tmp";
    for (const DirEntry& e : entries) {
        // rfind takes the last marker, so "a.~tmp1.~tmp42" reads pid 42.
        const size_t at = e.name.rfind(marker);
        if (e.directory || at == std::string::npos) continue;
        const std::string digits = e.name.substr(at + marker.size());
        // Only 1 to 9 decimal digits make a pid, which also keeps stol within range.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Still being written by a live process (or one we may not ask): not stale.
        if (pid == getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        static_cast<void>(::unlink(sys(folder + "/" + e.name).c_str()));
    }
}

SysError readFile(const std::string& path, std::string& data) {
    data.clear();
    File f;
    if (SysError err = f.open(path, File::Access::Read, File::Share::None)) return err;
    uint64_t size = 0;
    if (SysError err = f.size(size)) return err;
    data.resize(size);
    size_t got = 0;
    if (SysError err = f.readAt(0, data.data(), size, got)) return err;
    // Shrinks the buffer when the file got shorter after its size was taken.
    data.resize(got);
    return Ok;
}

SysError makeDirectory(const std::string& path) {
    return ::mkdir(sys(path).c_str(), 0777) == 0 ? Ok : fromErrno(errno, path);
}

SysError removeDirectory(const std::string& path) {
    return ::rmdir(sys(path).c_str()) == 0 ? Ok : fromErrno(errno, path);
}

SysError setWritable(const std::string& path) {
    struct stat st {};
    if (::stat(sys(path).c_str(), &st) != 0) return fromErrno(errno, path);
    return ::chmod(sys(path).c_str(), st.st_mode | S_IWUSR) == 0 ? Ok : fromErrno(errno, path);
}

SysError listDirectory(const std::string& path, std::vector<DirEntry>& out) {
    out.clear();
    DIR* dir = opendir(sys(path).c_str());
    if (!dir) return fromErrno(errno, path);
    while (dirent* e = readdir(dir)) {
        std::string name = ours(e->d_name);
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems report no type, and a link's type should be its target's. stat follows
        // links, so it settles both cases.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) isDir = isDirectory(path + "/" + name);
        out.push_back({name, isDir});
    }
    closedir(dir);
    return Ok;
}

bool freeSpace(const std::string& path, uint64_t& bytes) {
    struct statvfs sv {};
    if (statvfs(sys(path).c_str(), &sv) != 0) return false;
    // f_bavail counts the blocks free to unprivileged users; multiplying by the fragment size
    // gives bytes.
    bytes = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    return true;
}

std::string currentDirectory() {
    std::string buf(4096, '\0');
    // Falls back to "/" when the folder cannot be read or its name does not fit in 4096 bytes.
    if (!getcwd(buf.data(), buf.size())) return "/";
    buf.resize(strlen(buf.c_str()));
    buf = ours(buf.c_str());
    return buf;
}

std::string absolutePath(const std::string& path) {
    // Works on the text alone and resolves no links: "/a/./b/../c/" gives "/a/c/", and ".." above
    // the root stays at "/".
    std::string full = (!path.empty() && path[0] == '/') ? path : currentDirectory() + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    // Keep a closing separator the caller gave (a folder named as such).
    if (full.size() > 1 && full.back() == '/' && out != "/") out += "/";
    return out;
}

std::string tempDirectory() {
    // TEMP is tried before TMPDIR. Trailing slashes are dropped, but a lone "/" is kept.
    for (const char* name : {"TEMP", "TMPDIR"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            std::string s = ours(v);
            while (s.size() > 1 && s.back() == '/') s.pop_back();
            return s;
        }
    }
    return "/tmp";
}

std::string programPath() {
    std::string buf(4096, '\0');
    // readlink adds no NUL, so one byte is kept spare and the size is set from n.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    return ours(buf.c_str());
}

LocalTime now() {
    struct timeval tv {};
    gettimeofday(&tv, nullptr);
    struct tm tm {};
    localtime_r(&tv.tv_sec, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     static_cast<int>(tv.tv_usec / 10000)};
}

bool openWithDesktop(const std::string& target) {
    pid_t pid = 0;
    const std::string native = sys(target);
    const char* argv[] = {"xdg-open", native.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    // xdg-open hands over to the desktop and returns at once.
    int status = 0;
    // Waits only for xdg-open itself; exit status 0 means it handed the target on.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vardo::os
