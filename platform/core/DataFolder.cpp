#include "DataFolder.h"

#include <QDir>
#include <cstdlib>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace kelvanor {
namespace fs = std::filesystem;
namespace {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
#ifndef _WIN32
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
#endif
    return QDir::homePath().toStdString();
}

} // namespace

fs::path programDataFolder()
{
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const fs::path base = dataHome && fs::path(dataHome).is_absolute() ? fs::path(dataHome)
                                                                       : fs::path(homeFolder()) / ".local" / "share";
    return base / "kelvanor";
}

bool markFirstTime(const fs::path& folder, const std::string& marker)
{
    const fs::path path = folder / marker;
    std::error_code error;
    if (fs::exists(path, error))
        return false;
    std::ofstream{path};
    return true;
}

} // namespace kelvanor
