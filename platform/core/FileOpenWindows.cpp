/*
 * Opens pictures through a Windows handle that lets others read, write and delete the file
 * meanwhile. The handle is then wrapped as a C stream, so callers use the same FILE functions as
 * on other systems.
 */
#include "FileOpen.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kelvanor {

std::FILE* openForReading(const std::string& path)
{
    // The C library's own open would keep others from renaming over the file.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    // A pipe, a device or a folder is refused; only a file on disk passes.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return nullptr;
    }
    // Once this succeeds, the descriptor owns the handle, and later the FILE owns the descriptor,
    // so each failure closes only what is not yet owned.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (!file)
        _close(fd);
    return file;
}

std::int64_t fileSize(std::FILE* file)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), &size))
        return -1;
    return size.QuadPart;
}

bool seekFile(std::FILE* file, std::int64_t offset)
{
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

} // namespace kelvanor
