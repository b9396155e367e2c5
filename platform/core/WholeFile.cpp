#include "WholeFile.h"

#include "TerminationSignals.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvanor {

int readWholeFile(const std::string& path, std::string& bytes)
{
    // Not blocking: a FIFO in the file's place must not stop the program in open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return error;
    }
    bytes.clear();
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

namespace {

// One try; true when the lock was taken.
bool tryLock(int fd, int operation)
{
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// One try of a lock on the whole lock file; true when it was taken. A lock of
// the open file description, as flock() takes, but one that needs a descriptor
// open for writing for the exclusive kind: only who may write may lock out.
bool tryRecordLock(int fd, short type)
{
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &request) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Lock files that someone held past the wait: not waited for again until
// they were had once, so that a co-user's lock cannot hold up every read.
std::set<std::string>& heldTooLong()
{
    static std::set<std::string> paths; // the program's one thread locks
    return paths;
}

enum class LockResult { Locked, HeldByAnother, Refused };

// Waits a bounded time, and only briefly once the program is to end: a
// co-user may hold the lock for as long as he likes.
LockResult waitForLock(int fd, short type, const std::string& lockPath)
{
    using namespace std::chrono;
    const auto started = steady_clock::now();
    const auto limit = [] {
        return milliseconds(endRequested() ? FileLock::endWaitMilliseconds : FileLock::maxWaitMilliseconds);
    };
    const bool mayWait = !heldTooLong().contains(lockPath);
    for (;;) {
        if (tryRecordLock(fd, type)) {
            heldTooLong().erase(lockPath);
            return LockResult::Locked;
        }
        if (errno != EAGAIN && errno != EACCES)
            return LockResult::Refused;
        if (!mayWait)
            return LockResult::HeldByAnother;
        if (steady_clock::now() - started >= limit()) {
            heldTooLong().insert(lockPath);
            return LockResult::HeldByAnother;
        }
        // A signal ends the sleep early.
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

// The name at path is still the file that fd has open.
bool isStillAt(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

std::pair<std::string, std::string> folderAndName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A file of ours in the folder gets the folder's group, and read and write
// for it whatever the user's umask, where the folder is meant to be shared by
// its group (group-writable, or setgid); ownMode, if given, for the user and
// nobody else.
void shareAsFolderIntends(int fd, std::optional<mode_t> ownMode, const std::string& folder)
{
    struct stat file {}, parent {};
    if (::fstat(fd, &file) != 0 || ::stat(folder.c_str(), &parent) != 0)
        return;
    mode_t mode = ownMode.value_or(file.st_mode & 0777);
    if ((parent.st_mode & (S_IWGRP | S_ISGID)) != 0) {
        // Refused for a user outside the group: the file then keeps his own.
        if (file.st_gid != parent.st_gid) {
            [[maybe_unused]] const int refused = ::fchown(fd, uid_t(-1), parent.st_gid);
        }
        mode |= S_IRGRP | S_IWGRP;
    }
    if ((file.st_mode & 07777) != mode)
        ::fchmod(fd, mode);
}

// A lock file that users who may not write the folder could read could be
// read-locked by them, and that would lock its writers out.
void keepOnlyWritersOut(int fd, const std::string& lockPath)
{
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid())
        shareAsFolderIntends(fd, S_IRUSR | S_IWUSR, folderAndName(lockPath).first);
}

constexpr std::string_view temporaryMark = ".kelvanor-";
constexpr std::string_view temporaryEnd = ".tmp";
constexpr int temporaryAttempts = 100;

std::string temporaryName(const std::string& name, pid_t pid, int attempt)
{
    return "." + name + std::string(temporaryMark) + std::to_string(pid) + "-" + std::to_string(attempt)
        + std::string(temporaryEnd);
}

// A decimal number as to_string writes it (no sign, no leading zero), at most limit.
std::optional<long> decimal(std::string_view text, long limit)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || text.front() == '-'
        || (text.front() == '0' && text.size() > 1) || value > limit)
        return std::nullopt;
    return value;
}

// The writer's pid of a name that TemporaryFile gives a file for target name.
std::optional<pid_t> writerOf(std::string_view entry, const std::string& name)
{
    const std::string prefix = "." + name + std::string(temporaryMark);
    if (!entry.starts_with(prefix) || !entry.ends_with(temporaryEnd))
        return std::nullopt;
    const std::string_view tag = entry.substr(prefix.size(), entry.size() - prefix.size() - temporaryEnd.size());
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto pid = decimal(tag.substr(0, dash), 4194304); // the kernel's largest pid
    if (!pid || *pid == 0 || !decimal(tag.substr(dash + 1), temporaryAttempts - 1))
        return std::nullopt;
    return pid_t(*pid);
}

bool runs(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Nobody has the open file locked, with flock or with lockf, nor open at all:
// a write lease is granted only to the file's one opener.
bool nobodyHolds(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return tryLock(fd, LOCK_EX) && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_UNLCK
        && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
}

// Removes what a crash of one of the user's writers left behind.
void removeIfLeftover(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && nobodyHolds(fd)
        && isStillAt(fd, path))
        ::unlink(path.c_str());
    ::close(fd); // also gives up the lease
}

void removeStaleTemporaries(const std::string& target)
{
    const auto [folder, name] = folderAndName(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<pid_t> writer = writerOf(entry->d_name, name);
        if (writer && !runs(*writer))
            removeIfLeftover(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
}

// A link that another user may have planted is followed for writing only as
// the kernel's protected_symlinks rule would, whatever its setting: when it
// is the user's or root's, or lies in a folder that nobody else can write.
bool mayFollow(const std::string& link)
{
    const uid_t user = ::geteuid();
    struct stat linkStatus {}, folder {};
    if (::lstat(link.c_str(), &linkStatus) != 0)
        return false;
    if (linkStatus.st_uid == user || linkStatus.st_uid == 0)
        return true;
    return ::stat(folderAndName(link).first.c_str(), &folder) == 0 && (folder.st_uid == user || folder.st_uid == 0)
        && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The file a chain of symbolic links ends in (which need not exist yet);
// nullopt for a loop or a link that may not be followed.
std::optional<std::string> finalTarget(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n < 0)
            return path;
        if (std::size_t(n) == sizeof link || !mayFollow(path))
            return std::nullopt;
        std::string next(link, std::size_t(n));
        if (next.front() != '/')
            next = folderAndName(path).first + "/" + next;
        path = std::move(next);
    }
    return std::nullopt;
}

enum class Outcome { Done, Failed, NotOurs };

// Through a temporary file that gets the old file's owner, group and mode.
Outcome writeNew(const std::string& target, std::string_view bytes, const struct stat* old)
{
    TemporaryFile temporary(target);
    if (!temporary.isOpen())
        return Outcome::Failed;
    if (old) {
        // The owner first: a change of owner clears the set-id bits of the mode.
        const uid_t owner = old->st_uid == ::geteuid() ? uid_t(-1) : old->st_uid;
        if (::fchown(temporary.fd(), owner, old->st_gid) != 0)
            return errno == EPERM ? Outcome::NotOurs : Outcome::Failed;
        if (::fchmod(temporary.fd(), old->st_mode & 07777) != 0)
            return Outcome::Failed;
    } else {
        shareAsFolderIntends(temporary.fd(), std::nullopt, folderAndName(target).first);
    }
    const bool ok = temporary.writeAt(0, bytes.data(), bytes.size()) && temporary.sync() && temporary.replaceTarget();
    return ok ? Outcome::Done : Outcome::Failed;
}

// Into the file itself. The room is taken before the first byte changes, so a
// full disk leaves the file as it was.
bool writeInPlace(const std::string& target, std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok && off_t(bytes.size()) > status.st_size)
        ok = ::posix_fallocate(fd, 0, off_t(bytes.size())) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n > 0)
            done += std::size_t(n);
        else if (n == 0 || errno != EINTR)
            ok = false;
    }
    ok = ok && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

bool replaceWholeFile(const std::string& path, std::string_view bytes)
{
    const std::optional<std::string> target = finalTarget(path);
    if (!target)
        return false;
    struct stat old {};
    if (::stat(target->c_str(), &old) != 0)
        return errno == ENOENT && writeNew(*target, bytes, nullptr) == Outcome::Done;
    if (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    switch (writeNew(*target, bytes, &old)) {
    case Outcome::Done:
        return true;
    case Outcome::NotOurs:
        return writeInPlace(*target, bytes);
    case Outcome::Failed:
        break;
    }
    return false;
}

std::string folderLockPath(const std::string& path)
{
    return folderAndName(path).first + "/.kelvanor.lock";
}

FileLock::FileLock(const std::string& lockPath, Kind kind)
{
    // Open for writing, which only those may who may write the guarded files
    // too; never blocking in open(), whatever the lock file has been replaced
    // by, and never opening what a planted link points at.
    constexpr int flags = O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    if (kind == SharedIfPresent) {
        fd_ = ::open(lockPath.c_str(), flags);
    } else {
        fd_ = ::open(lockPath.c_str(), flags | O_CREAT, 0600);
        keepOnlyWritersOut(fd_, lockPath);
    }
    if (fd_ < 0)
        return;
    const LockResult result = waitForLock(fd_, kind == SharedIfPresent ? F_RDLCK : F_WRLCK, lockPath);
    heldByAnother_ = result == LockResult::HeldByAnother;
    if (result != LockResult::Locked) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

TemporaryFile::TemporaryFile(std::string target)
    : target_(std::move(target))
{
    removeStaleTemporaries(target_);
    const auto [folder, name] = folderAndName(target_);
    for (int attempt = 0; fd_ < 0 && attempt < temporaryAttempts; ++attempt) {
        path_ = folder + "/" + temporaryName(name, ::getpid(), attempt);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return;
        if (fd < 0)
            continue;
        // Held from the start, so that nobody takes it for a leftover.
        if (tryLock(fd, LOCK_EX) && isStillAt(fd, path_))
            fd_ = fd;
        else
            ::close(fd);
    }
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ < 0)
        return;
    if (!renamed_)
        ::unlink(path_.c_str()); // still locked, so nobody else takes this name for a leftover meanwhile
    ::close(fd_);
}

bool TemporaryFile::writeAt(std::int64_t offset, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        offset += n;
        size -= std::size_t(n);
    }
    return true;
}

bool TemporaryFile::sync() { return ::fsync(fd_) == 0; }

bool TemporaryFile::becomeLinkOf(const std::string& from)
{
    struct stat source {}, own {};
    if (::stat(from.c_str(), &source) != 0 || ::fstat(fd_, &own) != 0 || source.st_dev != own.st_dev)
        return false;
    // The name stays ours meanwhile: it carries our pid, and we run.
    return ::unlink(path_.c_str()) == 0 && ::link(from.c_str(), path_.c_str()) == 0;
}

bool isAnotherUsersInStickyFolder(const std::string& path)
{
    const uid_t user = ::geteuid();
    struct stat file {}, folder {};
    return user != 0 && ::lstat(path.c_str(), &file) == 0 && file.st_uid != user
        && ::stat(folderAndName(path).first.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0
        && folder.st_uid != user;
}

bool renameOver(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool TemporaryFile::replaceTarget()
{
    renamed_ = renameOver(path_, target_);
    return renamed_;
}

} // namespace kelvanor
