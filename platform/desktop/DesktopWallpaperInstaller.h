#pragma once
// The wallpaper installer of this desktop: hands each finished file to the
// desktop's backend under a fresh name, and never throws for a desktop problem.

#include "DesktopBackend.h"
#include "WallpaperInstaller.h"
#include "WallpaperStore.h"

#include <functional>
#include <memory>
#include <string>

namespace kelvanor {

class DesktopWallpaperInstaller : public WallpaperInstaller {
public:
    // Without a store the backend gets the caller's path itself (Windows copies
    // the file into its own cache anyway); with one, a fresh name of ownCopy.
    DesktopWallpaperInstaller(std::unique_ptr<DesktopBackend> backend, std::unique_ptr<WallpaperStore> store);

    InstallOutcome install(const std::string& bmpPath, const std::string& ownCopy) override;
    // A desktop with one picture for all gets the monitors' pictures put
    // together into one of the bounding box, beside the primary's.
    InstallOutcome installEach(const std::string& bmpPath, const std::vector<MonitorPicture>& pictures) override;
    bool takesSeveralMonitors() const override { return backend_->monitors() != DesktopBackend::Monitors::PrimaryOnly; }

    // Which desktop is served and how, e.g. "XFCE: Xfconf, Kanal xfce4-desktop".
    std::string description() const;

    // Called once at start: a desktop that forgets the wallpaper at the end of
    // the session (bare X11, sway) is shown the last installed picture again.
    // installed=false with no problem when there is nothing to do. That such a
    // desktop forgets the picture is said once per user, and again only when
    // the restore fails.
    InstallOutcome restoreLastWallpaper();

private:
    InstallOutcome outcome() const;
    // Runs apply with the file to show, and says how it went.
    InstallOutcome deliver(const std::string& bmpPath, const std::string& ownCopy,
                           const std::function<void(const std::string&)>& apply);
    std::string runtimeOnlyNote() const;

    std::unique_ptr<DesktopBackend> backend_;
    std::unique_ptr<WallpaperStore> store_;
};

// The installer for the running desktop, chosen once.
std::unique_ptr<DesktopWallpaperInstaller> createWallpaperInstaller();

} // namespace kelvanor
