#pragma once
// Opening a picture for reading, where the systems differ.

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelvanor {

// A regular file opened for binary reading; nullptr when there is none. Others
// may still replace or remove it meanwhile: the wallpaper may be rendered from
// the file it replaces.
std::FILE* openForReading(const std::string& path);
std::int64_t fileSize(std::FILE* file); // -1 when unknown
bool seekFile(std::FILE* file, std::int64_t offset);

} // namespace kelvanor
