#pragma once
// Hands a finished BMP file to the desktop as its wallpaper. One implementation
// per desktop lives in the desktop platform library; the engine sees only this.

#include "MonitorLayout.h"

#include <string>
#include <vector>

namespace kelvanor {

struct MonitorPicture {
    Monitor monitor;
    std::string path; // its own picture, rendered at its size
};

// The primary monitor's picture: there is one among them.
inline std::string primaryPicture(const std::vector<MonitorPicture>& pictures)
{
    for (const MonitorPicture& picture : pictures)
        if (picture.monitor.primary)
            return picture.path;
    return pictures.front().path;
}

struct InstallOutcome {
    bool installed = false;    // the desktop took the file
    std::string desktop;       // which backend handled it, e.g. "GNOME", "X11"
    bool persists = false;     // kept for later logons
    std::string problem;       // German reason when !installed (or a runtime-only note)
};

class WallpaperInstaller {
public:
    virtual ~WallpaperInstaller() = default;
    // bmpPath is the wallpaper file in the picture folder, the name the system
    // is given; ownCopy holds the same picture in a file only this user
    // writes, which is what a store of the installer takes: another user who
    // shares the picture folder may replace bmpPath at any moment.
    virtual InstallOutcome install(const std::string& bmpPath, const std::string& ownCopy) = 0;
    // Several monitors, each with its own picture; the primary one's is
    // ownCopy, and bmpPath its copy. One that cannot show several shows that.
    // Whether installEach shows more than the primary's picture: otherwise the
    // other monitors' renders would be wasted.
    virtual bool takesSeveralMonitors() const { return false; }
    virtual InstallOutcome installEach(const std::string& bmpPath, const std::vector<MonitorPicture>& pictures)
    {
        return install(bmpPath, primaryPicture(pictures));
    }
};

} // namespace kelvanor
