#pragma once

#include <string>
#include <string_view>

namespace kelvanor {

// The extension of a file name, from its last "." on, in ASCII lower case;
// empty when the name has no dot.
std::string lowerExtension(std::string_view name);
// ".bmp", ".jpg" or ".jpeg" in any letter case.
bool isPictureName(std::string_view name);

} // namespace kelvanor
