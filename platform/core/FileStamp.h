#pragma once
// What tells one version of a file from another without reading it: where it
// lies (device and inode), its size and its modification and change times.

#include <cstdint>
#include <optional>
#include <string>

namespace kelvanor {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a path names (links followed); nullopt when there is none.
std::optional<FileStamp> fileStamp(const std::string& path);

} // namespace kelvanor
