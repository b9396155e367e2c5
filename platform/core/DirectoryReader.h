#pragma once
// Lists one folder at a time for the picture scan: names, whether each entry
// is a file or a folder (links followed), and the folder's identity so that
// a scan can refuse to enter a folder it is already inside.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvanor {

enum class EntryKind { File, Folder, Other };

struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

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
