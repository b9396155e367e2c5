#include "PathText.h"

namespace kelvanor {

const char kSeparator = '/';

bool isSeparator(char c)
{
    return c == '/';
}

std::string nativeSeparators(std::string path)
{
    return path;
}

// File names and file contents are UTF-8 bytes already and stay as they are.
std::string shownText(const std::string& text)
{
    return text;
}

} // namespace kelvanor
