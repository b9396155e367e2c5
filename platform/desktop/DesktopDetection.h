#pragma once
// Which desktop runs, decided once at start-up: the names the session gives,
// confirmed by what really runs.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvanor {

enum class Backend { Gnome, Cinnamon, Mate, Kde, Xfce, Lxde, Lxqt, Sway, Swaybg, X11, Windows, None };

// The backend for a desktop or session name ("GNOME", "X-Cinnamon", "plasmawayland",
// "/usr/share/xsessions/xfce"), compared without regard to case.
std::optional<Backend> backendForName(std::string_view name);

// What is really there, asked only to confirm the names.
class DesktopProbe {
public:
    virtual ~DesktopProbe() = default;
    virtual bool busNameAvailable(const std::string& name) = 0;  // has an owner or can be started
    virtual bool processRunning(const std::string& program, const std::string& argument) = 0;
    virtual bool schemaInstalled(const std::string& schema) = 0;
    virtual bool desktopWindowExists() = 0;  // an X11 window of type _NET_WM_WINDOW_TYPE_DESKTOP
    virtual std::string swaySocket() = 0;    // sway's command socket; empty when none answers
};

// An environment variable's value; empty when unset.
using Environment = std::function<std::string(const char* variable)>;

std::string processEnvironment(const char* variable);

// KELVANOR_WALLPAPER_BACKEND forces a backend (gnome, cinnamon, mate, kde, xfce,
// lxde, lxqt, sway, swaybg, x11, none), for tests. Otherwise the desktops named
// in XDG_CURRENT_DESKTOP (":"-separated), then XDG_SESSION_DESKTOP and
// DESKTOP_SESSION, are tried in this order; the first whose service or process
// is there wins; when none is, the first named one (its service may start
// later). Without a known name: sway by SWAYSOCK, other Wayland compositors by
// WAYLAND_DISPLAY, and a bare X11 window manager by DISPLAY unless a desktop
// window covers the root. sway without a socket that answers is served by
// swaybg, as any other wlroots compositor.
Backend detectBackend(const Environment& environment, DesktopProbe& probe);

} // namespace kelvanor
