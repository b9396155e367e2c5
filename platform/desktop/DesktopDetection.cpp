/*
 * Chooses a Backend from the environment, and asks a DesktopProbe only to confirm what the names
 * suggest. detectBackend takes a valid override first. Otherwise namedOrRunning resolves the
 * desktop names from three variables by prefix and returns the first confirmed one, falling back
 * to the first named one and then to guesses from the display variables. A last step serves sway
 * by swaybg when no sway socket answers.
 */
#include "DesktopDetection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

namespace kelvanor {
namespace {

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Splits on ':' and drops empty parts: "ubuntu::GNOME:" gives {"ubuntu", "GNOME"}, and "" gives
// nothing. The <= condition lets the loop take the part after the last colon; start then passes
// the size and ends the loop.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        std::string::size_type end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Backends with nothing to probe (Swaybg, X11, Windows, None) are always confirmed.
bool confirmed(Backend backend, DesktopProbe& probe)
{
    switch (backend) {
    case Backend::Gnome:
        return probe.schemaInstalled("org.gnome.desktop.background");
    case Backend::Cinnamon:
        return probe.schemaInstalled("org.cinnamon.desktop.background");
    case Backend::Mate:
        return probe.schemaInstalled("org.mate.background");
    case Backend::Kde:
        return probe.busNameAvailable("org.kde.plasmashell");
    case Backend::Xfce:
        return probe.busNameAvailable("org.xfce.Xfconf");
    case Backend::Lxde:
        return probe.processRunning("pcmanfm", "--desktop");
    case Backend::Lxqt:
        return probe.processRunning("pcmanfm-qt", "--desktop");
    case Backend::Sway:
        return !probe.swaySocket().empty();
    default:
        return true;
    }
}

// The three names that have no prefix entry are checked first. Anything else goes through
// backendForName, so "Plasma" forces Kde. An unknown value gives no backend, and detection then
// goes on as if the variable were unset.
std::optional<Backend> forcedBackend(const std::string& value)
{
    const std::string name = lowered(value);
    if (name == "x11")
        return Backend::X11;
    if (name == "swaybg")
        return Backend::Swaybg;
    if (name == "none")
        return Backend::None;
    return backendForName(name);
}

} // namespace

std::optional<Backend> backendForName(std::string_view name)
{
    // Example: "/usr/share/xsessions/xfce.desktop" is reduced to "xfce".
    std::string key = lowered(name);
    // Old display managers put the path of the session file into DESKTOP_SESSION.
    if (const std::string::size_type slash = key.rfind('/'); slash != std::string::npos)
        key.erase(0, slash + 1);
    if (key.ends_with(".desktop"))
        key.erase(key.size() - 8);

    // A name matches when it starts with a prefix, so "plasmawayland" gives Kde and "sway-session"
    // gives Sway. Entries are tried in order, and the first match wins.
    static const std::pair<const char*, Backend> prefixes[] = {
        {"gnome", Backend::Gnome},   {"ubuntu", Backend::Gnome},      {"unity", Backend::Gnome},
        {"budgie", Backend::Gnome},  {"pantheon", Backend::Gnome},    {"x-cinnamon", Backend::Cinnamon},
        {"cinnamon", Backend::Cinnamon}, {"mate", Backend::Mate},     {"kde", Backend::Kde},
        {"plasma", Backend::Kde},    {"xfce", Backend::Xfce},         {"xubuntu", Backend::Xfce},
        {"lxde", Backend::Lxde},     {"lxqt", Backend::Lxqt},         {"sway", Backend::Sway},
    };
    for (const auto& [prefix, backend] : prefixes) {
        if (key.starts_with(prefix))
            return backend;
    }
    return std::nullopt;
}

std::string processEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    // An unset variable and an empty one look the same to every caller.
    return value ? value : "";
}

namespace {

// The same backend can be collected more than once (XDG_CURRENT_DESKTOP=ubuntu:GNOME gives Gnome
// twice), and each copy is probed again.
Backend namedOrRunning(const Environment& environment, DesktopProbe& probe)
{
    std::vector<Backend> named;
    std::vector<std::string> names = splitNames(environment("XDG_CURRENT_DESKTOP"));
    names.push_back(environment("XDG_SESSION_DESKTOP"));
    names.push_back(environment("DESKTOP_SESSION"));
    for (const std::string& name : names) {
        if (const std::optional<Backend> backend = backendForName(name))
            named.push_back(*backend);
    }
    for (const Backend backend : named) {
        if (confirmed(backend, probe))
            return backend;
    }
    if (!named.empty())
        return named.front();

    if (!environment("SWAYSOCK").empty())
        return Backend::Sway;
    if (!environment("WAYLAND_DISPLAY").empty())
        return Backend::Swaybg;
    // A window of desktop type means some desktop program draws over the root, so X11 is not
    // chosen.
    if (!environment("DISPLAY").empty() && !probe.desktopWindowExists())
        return Backend::X11;
    return Backend::None;
}

} // namespace

Backend detectBackend(const Environment& environment, DesktopProbe& probe)
{
    if (const std::string forced = environment("KELVANOR_WALLPAPER_BACKEND"); !forced.empty()) {
        if (const std::optional<Backend> backend = forcedBackend(forced))
            return *backend;
    }
    const Backend backend = namedOrRunning(environment, probe);
    // A forced backend returns before this step, so forcing "sway" keeps Sway even with no socket.
    if (backend == Backend::Sway && probe.swaySocket().empty())
        return Backend::Swaybg;
    return backend;
}

} // namespace kelvanor
