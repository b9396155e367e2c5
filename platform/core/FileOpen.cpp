/*
 * Opens pictures on POSIX with fopen's close-on-exec mode. fstat on the open descriptor then
 * checks that the file is a regular one, judging the very file that was opened. Sizes come from
 * fstat and seeks from fseeko, both with 64-bit offsets.
 */
#include "FileOpen.h"

#include <sys/stat.h>

namespace kelvanor {

std::FILE* openForReading(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe"); // close-on-exec
    struct stat info {};
    if (file && (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

std::int64_t fileSize(std::FILE* file)
{
    struct stat info {};
    return ::fstat(fileno(file), &info) == 0 ? std::int64_t(info.st_size) : -1;
}

bool seekFile(std::FILE* file, std::int64_t offset)
{
    return ::fseeko(file, off_t(offset), SEEK_SET) == 0;
}

} // namespace kelvanor
