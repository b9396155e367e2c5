/*
 * Puts the data folder under XDG_DATA_HOME when that is absolute, otherwise under the home
 * folder's .local/share, and gives the German description of its contents for --help.
 */
#include "DataFolder.h"

#include "SystemInfo.h"

#include <cstdlib>
#include <string>

namespace kelvanor {
namespace fs = std::filesystem;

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
