#include "WholeFile.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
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

bool lock(int fd, int operation)
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The name at path is still the file that fd has open.
bool isStillAt(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

bool allOf(std::string_view text, bool (*accepted)(char))
{
    for (const char c : text) {
        if (!accepted(c))
            return false;
    }
    return !text.empty();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z'); }

// "<pid>-<n>" as TemporaryFile makes it, or ten random characters, as earlier
// wallpaper writes named theirs.
bool isTemporaryTag(std::string_view tag)
{
    const std::size_t dash = tag.find('-');
    if (dash != std::string_view::npos)
        return allOf(tag.substr(0, dash), isDigit) && allOf(tag.substr(dash + 1), isDigit);
    return tag.size() == 10 && allOf(tag, isLowerAlnum);
}

std::pair<std::string, std::string> folderAndName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Removes a leftover unless a writer still holds it.
void removeIfNobodyHolds(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && lock(fd, LOCK_EX | LOCK_NB) && isStillAt(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
}

void removeStaleTemporaries(const std::string& target)
{
    const auto [folder, name] = folderAndName(target);
    const std::string prefix = name + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName.size() > prefix.size() + 4 && entryName.starts_with(prefix) && entryName.ends_with(".tmp")
            && isTemporaryTag(entryName.substr(prefix.size(), entryName.size() - prefix.size() - 4)))
            removeIfNobodyHolds(folder + "/" + std::string(entryName));
    }
    ::closedir(dir);
}

// The file a chain of symbolic links ends in (which need not exist yet);
// nullopt for a loop.
std::optional<std::string> finalTarget(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n < 0)
            return path;
        if (std::size_t(n) == sizeof link)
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

FileLock::FileLock(const std::string& lockPath, Kind kind)
{
    // Never blocking in open(), whatever the lock file has been replaced by.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (kind == SharedIfPresent) {
        fd_ = ::open(lockPath.c_str(), flags);
    } else {
        fd_ = ::open(lockPath.c_str(), flags | O_CREAT | O_EXCL, 0644);
        if (fd_ >= 0)
            ::fchmod(fd_, 0644); // other users must be able to lock it too, whatever our umask
        else if (errno == EEXIST)
            fd_ = ::open(lockPath.c_str(), flags);
    }
    if (fd_ >= 0 && !lock(fd_, kind == SharedIfPresent ? LOCK_SH : LOCK_EX)) {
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
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        path_ = target_ + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return;
        if (fd < 0)
            continue;
        // Another writer's clean-up may take the file before we hold it: then take the next name.
        if (lock(fd, LOCK_EX) && isStillAt(fd, path_))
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

bool TemporaryFile::replaceTarget()
{
    renamed_ = ::rename(path_.c_str(), target_.c_str()) == 0;
    return renamed_;
}

} // namespace kelvanor
