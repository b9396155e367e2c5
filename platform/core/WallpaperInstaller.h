#pragma once
// Hands a finished BMP file to the desktop as its wallpaper. One implementation
// per desktop lives in the desktop platform library; the engine sees only this.

#include <string>

namespace kelvanor {

struct InstallOutcome {
    bool installed = false;    // the desktop took the file
    std::string desktop;       // which backend handled it, e.g. "GNOME", "X11"
    bool persists = false;     // kept for later logons
    std::string problem;       // German reason when !installed (or a runtime-only note)
};

class WallpaperInstaller {
public:
    virtual ~WallpaperInstaller() = default;
    virtual InstallOutcome install(const std::string& bmpPath) = 0;
};

} // namespace kelvanor
