#include "PathText.h"

#include <algorithm>
#include <windows.h>

namespace kelvanor {

const char kSeparator = '\\';

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string nativeSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// File names and the settings file are bytes in the ANSI code page, which
// the A functions take.
std::string shownText(const std::string& text)
{
    if (text.empty())
        return text;
    const int size = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring characters(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, characters.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

} // namespace kelvanor
