#include "DataFolder.h"

#include <QDir>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace kelvanor {
namespace fs = std::filesystem;
namespace {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return QDir::homePath().toStdString();
}

} // namespace

const char* const programDataContents = "Kopien für den Desktop, das nächste Bild vorab berechnet";

fs::path programDataFolder()
{
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const fs::path base = dataHome && fs::path(dataHome).is_absolute() ? fs::path(dataHome)
                                                                       : fs::path(homeFolder()) / ".local" / "share";
    return base / "kelvanor";
}

} // namespace kelvanor
