/*
 * Fills a FileStamp from stat(), which follows links, so the stamp is that of the file a link
 * points to; a failed stat gives nullopt.
 */
#include "FileStamp.h"

#include <sys/stat.h>

namespace kelvanor {

std::optional<FileStamp> fileStamp(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
    const auto nanoseconds = [](const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

} // namespace kelvanor
