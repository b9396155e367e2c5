#pragma once
// Lists one folder at a time for the picture scan: names, whether each entry
// is a file or a folder (links followed), the folder's identity so that a scan
// can list every folder once, and whether the folder lies on a pseudo file
// system (proc, sysfs and the like) that holds no pictures.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvanor {

enum class EntryKind { File, Folder, Other };

struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder at path (links followed); none when there is none.
std::optional<FolderIdentity> folderIdentity(const std::string& path);

class DirectoryReader {
public:
    // Opens a folder by path; isOpen() is false when it cannot be listed.
    explicit DirectoryReader(const std::string& path);
    // Opens a sub-folder of an open reader by its name.
    DirectoryReader(const DirectoryReader& parent, std::string_view name);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    FolderIdentity identity() const { return identity_; }
    // A kernel's view of itself (proc, sysfs, devtmpfs, cgroup, debugfs ...):
    // no pictures, but links that reach the whole system.
    bool isOnPseudoFileSystem() const;

    // The next entry, "." and ".." passed over; false at the end.
    bool next(std::string_view& name, EntryKind& kind);

private:
    void openFd(int fd);
    EntryKind kindOf(const char* name, unsigned char type) const;

    void* dir_ = nullptr; // DIR*
    int fd_ = -1;
    FolderIdentity identity_;
};

} // namespace kelvanor

template <>
struct std::hash<kelvanor::FolderIdentity> {
    std::size_t operator()(const kelvanor::FolderIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};
