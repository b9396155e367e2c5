#pragma once
// One desktop's own way of showing a picture file as its wallpaper.

#include <string>

namespace kelvanor {

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    // Shown to the user, e.g. "GNOME", "X11".
    virtual std::string name() const = 0;
    // How the picture gets there, in German, for the help text and bug reports.
    virtual std::string method() const = 0;
    // Whether the desktop itself keeps the setting for later logons.
    virtual bool persists() const { return true; }
    // Shows the file at once. Throws kelvanor::Error with a German reason.
    virtual void apply(const std::string& path) = 0;
};

} // namespace kelvanor
