#include "DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvanor {

namespace {
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
}

DirectoryReader::DirectoryReader(const std::string& path)
{
    if (!path.empty())
        openFd(::open(path.c_str(), kFolderFlags));
}

DirectoryReader::DirectoryReader(const DirectoryReader& parent, std::string_view name)
{
    if (parent.fd_ >= 0)
        openFd(::openat(parent.fd_, std::string(name).c_str(), kFolderFlags));
}

DirectoryReader::~DirectoryReader()
{
    if (dir_)
        ::closedir(static_cast<DIR*>(dir_));
}

void DirectoryReader::openFd(int fd)
{
    if (fd < 0)
        return;
    struct stat st {};
    DIR* dir = ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return;
    }
    dir_ = dir;
    fd_ = fd;
    identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool DirectoryReader::next(std::string_view& name, EntryKind& kind)
{
    if (!dir_)
        return false;
    while (const dirent* entry = ::readdir(static_cast<DIR*>(dir_))) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        name = n;
        kind = kindOf(n, entry->d_type);
        return true;
    }
    return false;
}

EntryKind DirectoryReader::kindOf(const char* name, unsigned char type) const
{
    // The entry's own type saves a stat; links and unknown types need one.
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat st {};
    if (::fstatat(fd_, name, &st, 0) != 0)
        return EntryKind::Other; // a dangling link
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

} // namespace kelvanor
