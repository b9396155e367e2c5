#pragma once
// Small text files read and replaced as a whole: the settings file and the
// start-stop log. Paths are byte strings, never recoded.

#include <string>
#include <string_view>

namespace kelvanor {

// Reads the whole file into bytes; returns 0, or the errno value of the failure.
int readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file by a complete new one: a temporary file in the same
// folder, synced and renamed over it, so the file is never half-written.
// The mode of an existing file is kept. False when anything fails; the old
// file is then unchanged.
bool replaceWholeFile(const std::string& path, std::string_view bytes);

} // namespace kelvanor
