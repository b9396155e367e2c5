/*
 * Tests detectBackend, which picks a wallpaper backend from an Environment lookup and a
 * DesktopProbe that answers questions about bus names, running processes, installed schemas, an
 * existing desktop window and a sway socket. FakeProbe answers each question from preset sets, so
 * every table row fixes both the variables and what the system confirms. Per the rows, desktop
 * names come from XDG_CURRENT_DESKTOP, XDG_SESSION_DESKTOP or DESKTOP_SESSION. A name the probe
 * confirms beats an unconfirmed one, and a known forced backend from the environment overrides
 * both.
 */
#include "DesktopDetection.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kelvanor {
namespace {

struct FakeProbe : DesktopProbe {
    std::set<std::string> busNames;
    std::set<std::string> processes;  // "program argument"
    // All three schemas are present unless a test clears the set, so the GNOME, Cinnamon and MATE
    // names count as confirmed.
    std::set<std::string> schemas{"org.gnome.desktop.background", "org.cinnamon.desktop.background",
                                  "org.mate.background"};
    // Whether an unknown desktop already draws its own desktop window; per the rows, true gives
    // None instead of X11.
    bool desktopWindow = false;
    // What swaySocket reports; empty means no sway socket was found.
    std::string socket;

    bool busNameAvailable(const std::string& name) override { return busNames.count(name) > 0; }
    bool processRunning(const std::string& program, const std::string& argument) override
    {
        // A process matches as program and argument joined by one space, e.g. "pcmanfm --desktop".
        return processes.count(program + " " + argument) > 0;
    }
    bool schemaInstalled(const std::string& schema) override { return schemas.count(schema) > 0; }
    bool desktopWindowExists() override { return desktopWindow; }
    std::string swaySocket() override { return socket; }
};

struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::set<std::string> busNames;
    std::set<std::string> processes;
    bool desktopWindow;
    Backend expected;
};

TEST(DetectBackend, ChoosesTheRunningDesktop)
{
    // XDG_CURRENT_DESKTOP is a colon list, and per the ubuntu:GNOME and Budgie:GNOME rows a
    // GNOME-family entry maps to Gnome. The 'kde' row shows names compare without regard to case,
    // and DESKTOP_SESSION may be a session file path.
    const Case cases[] = {
        {"GNOME", {{"XDG_CURRENT_DESKTOP", "GNOME"}}, {}, {}, false, Backend::Gnome},
        {"Ubuntu lists itself first", {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, {}, {}, false, Backend::Gnome},
        {"Budgie", {{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, {}, {}, false, Backend::Gnome},
        {"Unity", {{"XDG_CURRENT_DESKTOP", "Unity"}}, {}, {}, false, Backend::Gnome},
        {"Pantheon", {{"XDG_CURRENT_DESKTOP", "Pantheon"}}, {}, {}, false, Backend::Gnome},
        {"Cinnamon", {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}, {}, {}, false, Backend::Cinnamon},
        {"MATE", {{"XDG_CURRENT_DESKTOP", "MATE"}}, {}, {}, false, Backend::Mate},
        {"KDE in any case", {{"XDG_CURRENT_DESKTOP", "kde"}}, {"org.kde.plasmashell"}, {}, false, Backend::Kde},
        {"XFCE", {{"XDG_CURRENT_DESKTOP", "XFCE"}}, {"org.xfce.Xfconf"}, {}, false, Backend::Xfce},
        {"LXDE", {{"XDG_CURRENT_DESKTOP", "LXDE"}}, {}, {"pcmanfm --desktop"}, false, Backend::Lxde},
        {"LXQt", {{"XDG_CURRENT_DESKTOP", "LXQt"}}, {}, {"pcmanfm-qt --desktop"}, false, Backend::Lxqt},
        {"sway", {{"XDG_CURRENT_DESKTOP", "sway"}, {"SWAYSOCK", "/run/user/1/sway.sock"}}, {}, {}, false,
         Backend::Sway},
        {"session name only", {{"XDG_SESSION_DESKTOP", "plasmawayland"}}, {"org.kde.plasmashell"}, {}, false,
         Backend::Kde},
        {"session file path", {{"DESKTOP_SESSION", "/usr/share/xsessions/xfce.desktop"}}, {"org.xfce.Xfconf"}, {},
         false, Backend::Xfce},
        {"a stale name loses to the running desktop",
         {{"XDG_CURRENT_DESKTOP", "XFCE"}, {"DESKTOP_SESSION", "plasma"}},
         {"org.kde.plasmashell"}, {}, false, Backend::Kde},
        {"nothing confirmed: the first name (its service may start later)",
         {{"XDG_CURRENT_DESKTOP", "KDE"}, {"DESKTOP_SESSION", "lxde"}, {"DISPLAY", ":0"}}, {}, {}, false,
         Backend::Kde},
        {"LXDE without its desktop instance still beats bare X11",
         {{"XDG_CURRENT_DESKTOP", "LXDE"}, {"DISPLAY", ":0"}}, {}, {}, false, Backend::Lxde},
        {"unknown window manager on X11", {{"XDG_CURRENT_DESKTOP", "i3"}, {"DISPLAY", ":0"}}, {}, {}, false,
         Backend::X11},
        {"unknown desktop that draws its own window", {{"XDG_CURRENT_DESKTOP", "Foo"}, {"DISPLAY", ":0"}}, {}, {},
         true, Backend::None},
        {"sway by its socket alone", {{"SWAYSOCK", "/run/user/1/sway.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}, {},
         {}, false, Backend::Sway},
        {"other wlroots compositor, Xwayland too",
         {{"XDG_CURRENT_DESKTOP", "Hyprland"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}}, {}, {}, false,
         Backend::Swaybg},
        {"no display at all", {}, {}, {}, false, Backend::None},
        {"forced backend wins", {{"KELVANOR_WALLPAPER_BACKEND", "X11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, {}, {},
         false, Backend::X11},
        {"forced by desktop name", {{"KELVANOR_WALLPAPER_BACKEND", "lxqt"}}, {}, {}, false, Backend::Lxqt},
        {"unknown forced value is ignored",
         {{"KELVANOR_WALLPAPER_BACKEND", "amiga"}, {"XDG_CURRENT_DESKTOP", "MATE"}}, {}, {}, false, Backend::Mate},
    };
    for (const Case& c : cases) {
        FakeProbe probe;
        probe.busNames = c.busNames;
        probe.processes = c.processes;
        probe.desktopWindow = c.desktopWindow;
        // A missing variable reads as an empty string, just like one that is set but empty.
        const Environment environment = [&c](const char* name) {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::string() : it->second;
        };
        // The probe finds a sway socket exactly when SWAYSOCK is set in the row.
        probe.socket = environment("SWAYSOCK");
        EXPECT_EQ(detectBackend(environment, probe), c.expected) << c.what;
    }
}

// A sway name or a SWAYSOCK value leads to Sway only when swaySocket finds a socket, wherever it
// comes from. Otherwise the Wayland session gets Swaybg, while a forced "sway" stays Sway even
// without a socket.
TEST(DetectBackend, SwayWithoutASocketThatAnswersIsServedBySwaybg)
{
    const struct {
        const char* what;
        const char* desktop;
        const char* swaysock;
        const char* forced;
        const char* socketFound;
        Backend expected;
    } cases[] = {
        {"socket given", "sway", "/run/user/1/sway-ipc.1.5.sock", "", "/run/user/1/sway-ipc.1.5.sock", Backend::Sway},
        {"socket found without SWAYSOCK", "sway", "", "", "/run/user/1/sway-ipc.1.5.sock", Backend::Sway},
        {"no socket at all", "sway", "", "", "", Backend::Swaybg},
        {"a stale SWAYSOCK alone", "", "/run/user/1/sway-ipc.1.4.sock", "", "", Backend::Swaybg},
        {"forced stays forced", "", "", "sway", "", Backend::Sway},
    };
    for (const auto& c : cases) {
        FakeProbe probe;
        probe.socket = c.socketFound;
        // Every row runs under WAYLAND_DISPLAY, and an empty value behaves like an unset variable.
        const std::map<std::string, std::string> variables{{"XDG_CURRENT_DESKTOP", c.desktop},
                                                           {"SWAYSOCK", c.swaysock},
                                                           {"KELVANOR_WALLPAPER_BACKEND", c.forced},
                                                           {"WAYLAND_DISPLAY", "wayland-1"}};
        const Environment environment = [&variables](const char* name) {
            const auto it = variables.find(name);
            return it == variables.end() ? std::string() : it->second;
        };
        EXPECT_EQ(detectBackend(environment, probe), c.expected) << c.what;
    }
}

TEST(DetectBackend, GnomeNeedsItsSchemaToBeConfirmed)
{
    FakeProbe probe;
    // With no schemas installed, GNOME in the list is unconfirmed, so the later KDE entry,
    // confirmed by its bus name, wins.
    probe.schemas.clear();
    probe.busNames = {"org.kde.plasmashell"};
    const Environment environment = [](const char* name) {
        return std::string(name) == "XDG_CURRENT_DESKTOP" ? "GNOME:KDE" : "";
    };
    EXPECT_EQ(detectBackend(environment, probe), Backend::Kde);
}

} // namespace
} // namespace kelvanor
