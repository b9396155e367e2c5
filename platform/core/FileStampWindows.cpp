#include "FileStamp.h"

#include <windows.h>

namespace kelvanor {

namespace {

// FILETIME counts 100 ns steps.
std::int64_t nanoseconds(const FILETIME& time)
{
    return std::int64_t((std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime) * 100;
}

} // namespace

std::optional<FileStamp> fileStamp(const std::string& path)
{
    // The volume and the file index stand for device and inode; Windows keeps
    // no change time, so the last write counts for both. Paths are in the code
    // page, as everywhere.
    const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    const std::int64_t written = nanoseconds(info.ftLastWriteTime);
    return FileStamp{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow), written, written};
}

} // namespace kelvanor
