#include "FileStamp.h"

#include "image/Files.h"

#include <sys/stat.h>

namespace kelvanor {

std::optional<FileStamp> fileStamp(const std::string& path)
{
#ifdef _WIN32
    // Windows has no inode here and times in whole seconds; the size and the
    // times still tell a rewritten file.
    struct _stat64 status {};
    if (::_wstat64(filePath(path).c_str(), &status) != 0)
        return std::nullopt;
    constexpr std::int64_t kSecond = 1000000000;
    return FileStamp{std::uint64_t(status.st_dev), 0, std::int64_t(status.st_size),
                     std::int64_t(status.st_mtime) * kSecond, std::int64_t(status.st_ctime) * kSecond};
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
#endif
}

} // namespace kelvanor
