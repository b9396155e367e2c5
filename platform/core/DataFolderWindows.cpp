#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>

namespace kelvanor {

// The desktop takes the picture folder's kelvanor.bmp itself.
const char* const programDataContents = "das nächste Bild vorab berechnet";

std::filesystem::path programDataFolder()
{
    // The local application data: what the program renders belongs to this
    // machine and does not roam with the user.
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return std::string(local) + "\\kelvanor";
    return QFile::encodeName(QDir::toNativeSeparators(QDir::homePath())).toStdString() + "\\AppData\\Local\\kelvanor";
}

} // namespace kelvanor
