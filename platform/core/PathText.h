#pragma once
// Paths as the user sees and writes them. On Windows a folder ends in "\" and
// either separator is taken on reading; elsewhere "/" is the only one.

#include <string>
#include <string_view>

namespace kelvanor {

// The separator the user writes and sees.
extern const char kSeparator;

bool isSeparator(char c);
// The position of the last separator, npos when there is none.
std::size_t lastSeparator(std::string_view path);
// The folder ending in one separator (an empty folder stays empty).
std::string withFinalSeparator(std::string folder);
// The path with the user's separator between its folders.
std::string nativeSeparators(std::string path);
// Text in the system's encoding (file names, the settings file) as it goes
// into a message, which is UTF-8 throughout.
std::string shownText(const std::string& text);
// A path (bytes in the system's encoding) as it goes into a message, which is
// UTF-8 throughout, with the user's separator.
std::string shownPath(const std::string& path);

} // namespace kelvanor
