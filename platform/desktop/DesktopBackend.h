#pragma once
// One desktop's own way of showing a picture file as its wallpaper.

#include <string>
#include <vector>

namespace kelvanor {

struct MonitorPicture;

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
    // What it makes of several monitors: the primary one's picture for all,
    // a picture of its own for each (applyEach), or one picture spanning them
    // (applySpanned: the bounding box of all, each monitor its own part).
    enum class Monitors { PrimaryOnly, EachOwn, Spanned };
    virtual Monitors monitors() const { return Monitors::PrimaryOnly; }
    virtual void applyEach(const std::vector<MonitorPicture>& pictures);
    virtual void applySpanned(const std::string& path) { apply(path); }
};

} // namespace kelvanor
