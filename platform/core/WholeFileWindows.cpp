#include "WholeFile.h"

#include <cerrno>
#include <io.h>
#include <utility>
#include <vector>
#include <windows.h>

namespace kelvanor {

namespace {

// Everyone may read, write, rename and delete beside us: a file held open must
// not stop another writer's rename over it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A descriptor that owns the handle, as the class members hold one.
int descriptorOf(HANDLE handle)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

// Windows locks byte ranges, and a locked range keeps other handles from
// reading it: the lock lies far behind the end of any file.
OVERLAPPED lockRange()
{
    OVERLAPPED range{};
    range.Offset = 0xFFFFFFFE;
    range.OffsetHigh = 0x3FFFFFFF;
    return range;
}

bool lock(HANDLE handle, DWORD flags)
{
    OVERLAPPED range = lockRange();
    return LockFileEx(handle, flags, 0, 1, 0, &range);
}

bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Leftovers "<target>.<pid>-<n>.tmp" that no writer holds any more.
void removeStaleTemporaries(const std::string& target)
{
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA((target + ".*.tmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::size_t prefix = target.size() - folder.size() + 1;
    do {
        const std::string_view name(entry.cFileName);
        if (name.size() <= prefix + 4)
            continue;
        const std::string_view tag = name.substr(prefix, name.size() - prefix - 4);
        const std::size_t dash = tag.find('-');
        if (dash == std::string_view::npos || !isDigits(tag.substr(0, dash)) || !isDigits(tag.substr(dash + 1)))
            continue;
        const std::string path = folder + std::string(name);
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        if (lock(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
            DeleteFileA(path.c_str());
        CloseHandle(file);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

// A target that somebody holds open (a picture viewer, the preview) cannot
// be renamed over in the old way; since Windows 10 it can in the POSIX way,
// and the holder keeps reading the old file.
bool renameOverOpenFile(HANDLE file, const std::string& target)
{
    // FILE_RENAME_INFO with its Windows 10 flags, which MinGW's headers hide
    // behind a version test that no _WIN32_WINNT passes.
    struct RenameInformation {
        DWORD flags;
        HANDLE rootDirectory;
        DWORD fileNameLength;
        WCHAR fileName[1];
    };
    constexpr DWORD replaceIfExists = 0x1, posixSemantics = 0x2;
    constexpr auto fileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const int length = MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return false;
    std::vector<char> buffer(sizeof(RenameInformation) + std::size_t(length) * sizeof(WCHAR));
    auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
    rename->flags = replaceIfExists | posixSemantics;
    rename->fileNameLength = DWORD((length - 1) * sizeof(WCHAR));
    MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, rename->fileName, length);
    return SetFileInformationByHandle(file, fileRenameInfoEx, rename, DWORD(buffer.size()));
}

} // namespace

int readWholeFile(const std::string& path, std::string& bytes)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return errnoOf(GetLastError());
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return EINVAL;
    }
    bytes.clear();
    char buffer[65536];
    int error = 0;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            error = errnoOf(GetLastError());
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    CloseHandle(file);
    return error;
}

bool replaceWholeFile(const std::string& path, std::string_view bytes)
{
    // A folder or a file marked read-only is not replaced. Links are rare on
    // Windows: one in the file's place is replaced by the file itself.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        return false;
    TemporaryFile temporary(path);
    return temporary.isOpen() && temporary.writeAt(0, bytes.data(), bytes.size()) && temporary.sync()
        && temporary.replaceTarget();
}

std::string folderLockPath(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return (separator == std::string::npos ? std::string(".") : path.substr(0, separator)) + "/.kelvanor.lock";
}

FileLock::FileLock(const std::string& lockPath, Kind kind)
{
    // Hidden like the dot files elsewhere: the user has nothing to do with it.
    const HANDLE file = CreateFileA(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    kind == SharedIfPresent ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (!lock(file, kind == SharedIfPresent ? 0 : LOCKFILE_EXCLUSIVE_LOCK)) {
        CloseHandle(file);
        return;
    }
    fd_ = descriptorOf(file);
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        _close(fd_); // closing the handle releases the lock
}

TemporaryFile::TemporaryFile(std::string target)
    : target_(std::move(target))
{
    removeStaleTemporaries(target_);
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        path_ = target_ + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
        // Renamed while open, so others must be let to delete (rename) it.
        const HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_EXISTS)
                return;
            continue;
        }
        if (lock(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
            fd_ = descriptorOf(file);
        else
            CloseHandle(file);
    }
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ < 0)
        return;
    if (!renamed_)
        DeleteFileA(path_.c_str()); // gone when the handle closes; still locked until then
    _close(fd_);
}

bool TemporaryFile::writeAt(std::int64_t offset, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD n = 0;
        if (!WriteFile(handleOf(fd_), bytes, chunk, &n, &at) || n == 0)
            return false;
        bytes += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Windows keeps the open file's name: a copy serves.
bool TemporaryFile::becomeLinkOf(const std::string&) { return false; }

// Windows has no sticky folders.
bool isAnotherUsersInStickyFolder(const std::string&) { return false; }

bool TemporaryFile::sync() { return FlushFileBuffers(handleOf(fd_)); }

bool renameOver(const std::string& from, const std::string& to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool TemporaryFile::replaceTarget()
{
    renamed_ = MoveFileExA(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        || renameOverOpenFile(handleOf(fd_), target_);
    return renamed_;
}

} // namespace kelvanor
