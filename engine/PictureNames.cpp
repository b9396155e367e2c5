/*
 * Tells picture files apart by their extension, lowered in ASCII only.
 */
#include "PictureNames.h"

#include "PathText.h"

namespace kelvanor {

std::string lowerExtension(std::string_view name)
{
    const std::size_t slash = lastSeparator(name);
    const std::size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder name: "a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    std::string ext(name.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool isPictureName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    // Longer extensions cannot match; checking first keeps the scan free of allocations.
    if (dot == std::string_view::npos || name.size() - dot > 5)
        return false;
    const std::string ext = lowerExtension(name);
    return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg";
}

} // namespace kelvanor
