#include "DirectoryReader.h"

#include <memory>
#include <windows.h>

namespace kelvanor {

namespace {

// One listing in progress: the folder's path and the search over its entries.
struct Listing {
    std::string folder; // ends in "/"
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA entry{};
    bool entryPending = false; // FindFirstFile has given an entry that next() has not handed out yet
};

// What a path leads to, links and junctions followed; none when nothing is there.
std::optional<BY_HANDLE_FILE_INFORMATION> informationAt(const std::string& path)
{
    // Opening a folder needs backup semantics.
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return info;
}

std::optional<FolderIdentity> identityAt(const std::string& path)
{
    const auto info = informationAt(path);
    if (!info || !(info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return FolderIdentity{info->dwVolumeSerialNumber,
                          (std::uint64_t(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

} // namespace

std::optional<FolderIdentity> folderIdentity(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    return identityAt(path);
}

DirectoryReader::DirectoryReader(const std::string& path)
{
    if (path.empty())
        return;
    const std::optional<FolderIdentity> identity = identityAt(path);
    if (!identity)
        return;
    auto listing = std::make_unique<Listing>();
    listing->folder = path.back() == '/' || path.back() == '\\' ? path : path + "/";
    listing->search = FindFirstFileExA((listing->folder + "*").c_str(), FindExInfoBasic, &listing->entry,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing->search == INVALID_HANDLE_VALUE)
        return;
    listing->entryPending = true;
    identity_ = *identity;
    dir_ = listing.release();
}

DirectoryReader::DirectoryReader(const DirectoryReader& parent, std::string_view name)
    : DirectoryReader(parent.dir_ ? static_cast<const Listing*>(parent.dir_)->folder + std::string(name)
                                  : std::string())
{
}

DirectoryReader::~DirectoryReader()
{
    if (auto* listing = static_cast<Listing*>(dir_)) {
        FindClose(listing->search);
        delete listing;
    }
}

bool DirectoryReader::isOnPseudoFileSystem() const
{
    return false; // Windows shows no kernel tables as files
}

bool DirectoryReader::next(std::string_view& name, EntryKind& kind)
{
    auto* listing = static_cast<Listing*>(dir_);
    if (!listing)
        return false;
    for (;;) {
        if (!listing->entryPending && !FindNextFileA(listing->search, &listing->entry))
            return false;
        listing->entryPending = false;
        const char* n = listing->entry.cFileName;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        name = n;
        const DWORD attributes = listing->entry.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link or junction: what it leads to counts, as on other systems.
            const auto target = informationAt(listing->folder + n);
            kind = !target                                              ? EntryKind::Other // a dangling link
                 : target->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Folder
                                                                        : EntryKind::File;
        } else {
            kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Folder : EntryKind::File;
        }
        return true;
    }
}

} // namespace kelvanor
