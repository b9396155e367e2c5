#pragma once
// The program's own data folder: the wallpaper store lives there, and the
// picture scan leaves it out. Notes the user needs to read only once are
// remembered there too.

#include <filesystem>
#include <string>

namespace kelvanor {

// $XDG_DATA_HOME/kelvanor, by default ~/.local/share/kelvanor; on Windows
// %LOCALAPPDATA%\kelvanor.
std::filesystem::path programDataFolder();
// What the folder holds, in German for --help; it differs between the systems.
extern const char* const programDataContents;

// Leaves an empty marker file of this name in the folder; true when it was not
// there yet (the first time), false ever after. When the marker cannot be
// written it is true every time: telling again beats never telling.
bool markFirstTime(const std::filesystem::path& folder, const std::string& marker);

} // namespace kelvanor
