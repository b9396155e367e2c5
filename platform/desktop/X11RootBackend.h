#pragma once
// A bare X11 window manager: the picture becomes the root window's background,
// in-process through Xlib, the way xsetroot-like tools do it. X forgets it at the
// end of the session, so the program shows it again at its next start.

#include "DesktopBackend.h"

#include <string>

namespace kelvanor {

class X11RootBackend : public DesktopBackend {
public:
    // An empty display name means DISPLAY.
    explicit X11RootBackend(std::string displayName = {});
    std::string name() const override { return "X11"; }
    std::string method() const override { return "Hintergrund des Wurzelfensters (_XROOTPMAP_ID)"; }
    bool persists() const override { return false; }
    // The root spans all monitors.
    Monitors monitors() const override { return Monitors::Spanned; }
    void apply(const std::string& path) override;

private:
    std::string displayName_;
};

// Whether a window of type _NET_WM_WINDOW_TYPE_DESKTOP covers the root window
// (a desktop program that draws its own background); false without a display.
bool x11DesktopWindowExists(const std::string& displayName = {});

} // namespace kelvanor
