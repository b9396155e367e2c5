/*
 * Separator helpers shared by all platforms, built on isSeparator, kSeparator and each platform's
 * nativeSeparators and shownText.
 */
#include "PathText.h"

namespace kelvanor {

std::size_t lastSeparator(std::string_view path)
{
    // Scans from the end: "a/b/c" gives 3.
    for (std::size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return i - 1;
    return std::string_view::npos;
}

std::string withFinalSeparator(std::string folder)
{
    if (!folder.empty() && !isSeparator(folder.back()))
        folder += kSeparator;
    return folder;
}

std::string shownPath(const std::string& path)
{
    return shownText(nativeSeparators(path));
}

} // namespace kelvanor
