#pragma once
// The program's own data folder: the wallpaper store lives there, and the
// picture scan leaves it out.

#include <filesystem>

namespace kelvanor {

// $XDG_DATA_HOME/kelvanor, by default ~/.local/share/kelvanor.
std::filesystem::path programDataFolder();

} // namespace kelvanor
