#pragma once
// Desktops reached through a helper program: LXDE and LXQt (pcmanfm), sway
// (swaymsg) and other wlroots compositors (swaybg).

#include "DesktopBackend.h"
#include "ProcessRunner.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvanor {

class PcmanfmBackend : public DesktopBackend {
public:
    enum class Flavour { Lxde, Lxqt };
    PcmanfmBackend(std::shared_ptr<ProcessRunner> runner, Flavour flavour);
    std::string name() const override;
    void apply(const std::string& path) override;

    std::string program() const;
    std::vector<std::string> arguments(const std::string& path) const;

private:
    std::shared_ptr<ProcessRunner> runner_;
    Flavour flavour_;
};

class SwayBackend : public DesktopBackend {
public:
    explicit SwayBackend(std::shared_ptr<ProcessRunner> runner);
    std::string name() const override { return "sway"; }
    bool persists() const override { return false; }
    void apply(const std::string& path) override;

    static std::vector<std::string> arguments(const std::string& path);
    // sway expands the path of its bg command like a shell word: only paths
    // without such special characters reach it unchanged.
    static bool passesUnchanged(const std::string& path);

private:
    std::shared_ptr<ProcessRunner> runner_;
};

// A detached swaybg, replacing the one started before (also by an earlier run,
// whose process id is kept in a file).
class SwaybgBackend : public DesktopBackend {
public:
    SwaybgBackend(std::shared_ptr<ProcessRunner> runner, std::filesystem::path pidFile);
    std::string name() const override { return "Wayland (swaybg)"; }
    bool persists() const override { return false; }
    void apply(const std::string& path) override;

    static std::vector<std::string> arguments(const std::string& path);

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::filesystem::path pidFile_;
};

} // namespace kelvanor
