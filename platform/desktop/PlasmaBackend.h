#pragma once
// KDE Plasma 5 and 6: a desktop script sent to plasmashell over D-Bus.

#include "DesktopBackend.h"

#include <string>
#include <string_view>

namespace kelvanor {

// The text as a JSON (and so JavaScript) string literal, quotes included.
std::string jsonStringLiteral(std::string_view utf8);

// The script that makes the file the picture of every Plasma desktop.
std::string plasmaWallpaperScript(const std::string& path);

class PlasmaBackend : public DesktopBackend {
public:
    std::string name() const override { return "KDE Plasma"; }
    std::string method() const override { return "Skript über D-Bus an org.kde.plasmashell"; }
    void apply(const std::string& path) override;
};

} // namespace kelvanor
