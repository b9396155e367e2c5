/*
 * Lists folders through POSIX directory streams, opening a sub-folder relative to its parent's
 * descriptor, so that it is reached by name rather than by a rebuilt path. Each reader keeps its
 * DIR stream, the descriptor under it and the folder's device and inode. Entries come one at a
 * time from next(), with their kind taken from the entry's type or, for links and unknown types,
 * from a stat that follows links. On Linux the file system type from fstatfs decides whether the
 * folder is a pseudo file system, and for tmpfs the mount table decides.
 */
#include "DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <fstream>
#include <linux/magic.h>
#include <sstream>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace kelvanor {

namespace {

// O_DIRECTORY makes open fail on anything but a folder; O_CLOEXEC keeps the descriptor out of
// programs the process starts.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

FolderIdentity identityOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#ifdef __linux__

bool isPseudoType(decltype(statfs::f_type) type)
{
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case AAFS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case BINDERFS_SUPER_MAGIC:
    case NSFS_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
    case USBDEVICE_SUPER_MAGIC:
    case OPENPROM_SUPER_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
        return true;
    default:
        return false;
    }
}

// devtmpfs reports itself as tmpfs, which also holds ordinary files (/tmp,
// /dev/shm): only the mount table tells the two apart.
bool isDevtmpfs(std::uint64_t device)
{
    // mountinfo names devices as major:minor, e.g. major 0 and minor 5 are looked up as "0:5".
    const std::string id = std::to_string(major(device)) + ':' + std::to_string(minor(device));
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        // "id parent major:minor root point options [tags] - type source options"
        std::istringstream fields(line);
        std::string mountId, parentId, majorMinor;
        fields >> mountId >> parentId >> majorMinor;
        // The type follows the " - " separator; comparing "devtmpfs " with its trailing space
        // keeps a longer type name from matching.
        const std::size_t type = line.find(" - ");
        if (majorMinor == id && type != std::string::npos)
            return line.compare(type + 3, 9, "devtmpfs ") == 0;
    }
    return false;
}

#endif

} // namespace

std::optional<FolderIdentity> folderIdentity(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder yields the identity of the folder it leads to.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return identityOf(st);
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
    // Once fdopendir succeeds, the DIR owns the descriptor and closedir in the destructor closes
    // it; when it fails, the descriptor is closed here.
    DIR* dir = ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return;
    }
    dir_ = dir;
    fd_ = fd;
    identity_ = identityOf(st);
}

bool DirectoryReader::isOnPseudoFileSystem() const
{
#ifdef __linux__
    struct statfs fs {};
    if (fd_ < 0 || ::fstatfs(fd_, &fs) != 0)
        return false;
    return isPseudoType(fs.f_type) || (fs.f_type == TMPFS_MAGIC && isDevtmpfs(identity_.device));
#else
    return false;
#endif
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
        // The name points into the dirent, which stays valid only until the next readdir on this
        // stream or until the reader is destroyed.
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
