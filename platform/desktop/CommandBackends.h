#pragma once
// Desktops reached through a helper program: LXDE and LXQt (pcmanfm), sway
// (swaymsg) and other wlroots compositors (swaybg).

#include "DesktopBackend.h"
#include "ProcessRunner.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvanor {

class PcmanfmBackend : public DesktopBackend {
public:
    enum class Flavour { Lxde, Lxqt };
    // configHome: the user's configuration folder, where pcmanfm-qt keeps its settings.
    PcmanfmBackend(std::shared_ptr<ProcessRunner> runner, Flavour flavour, std::filesystem::path configHome = {});
    std::string name() const override;
    std::string method() const override { return program() + " --set-wallpaper"; }
    // pcmanfm-qt does not save the mode given on its command line: in its
    // "colour only" mode the picture is gone after the next logon.
    bool persists() const override;
    void apply(const std::string& path) override;

    std::string program() const;
    std::vector<std::string> arguments(const std::string& path) const;

private:
    std::filesystem::path lxqtSettingsFile() const;

    std::shared_ptr<ProcessRunner> runner_;
    Flavour flavour_;
    std::filesystem::path configHome_;
};

// wlroots compositors stack a newer background under an older one: a
// background program the user started himself hides every new picture. The
// backends then refuse with the reason instead of reporting a picture nobody
// sees; they never end a program they did not start.
class SwayBackend : public DesktopBackend {
public:
    // socket: sway's command socket; user: whose background programs count.
    SwayBackend(std::shared_ptr<ProcessRunner> runner, std::string socket, unsigned user);
    std::string name() const override { return "sway"; }
    std::string method() const override { return "swaymsg output * bg über " + socket_; }
    bool persists() const override { return false; }
    void apply(const std::string& path) override;
    // Each output by its name.
    Monitors monitors() const override { return Monitors::EachOwn; }
    void applyEach(const std::vector<MonitorPicture>& pictures) override;

    std::vector<std::string> arguments(const std::string& path, const std::string& output = "*") const;
    // The path as one word of sway's command parser, which then expands it like
    // a shell word: every other character is escaped. Throws for a line break,
    // which no quoting carries.
    static std::string quoted(const std::string& path);

private:
    void show(const std::vector<std::pair<std::string, std::string>>& outputPictures);

    std::shared_ptr<ProcessRunner> runner_;
    std::string socket_;
    unsigned user_;
};

// A detached swaybg, replacing the one started before (also by an earlier run,
// whose process id is kept in a file).
class SwaybgBackend : public DesktopBackend {
public:
    SwaybgBackend(std::shared_ptr<ProcessRunner> runner, std::filesystem::path pidFile, unsigned user);
    std::string name() const override { return "Wayland (swaybg)"; }
    std::string method() const override { return "ein eigenes swaybg"; }
    bool persists() const override { return false; }
    void apply(const std::string& path) override;

    static std::vector<std::string> arguments(const std::string& path);

private:
    std::optional<long long> previousPid() const;

    std::shared_ptr<ProcessRunner> runner_;
    std::filesystem::path pidFile_;
    unsigned user_;
};

} // namespace kelvanor
