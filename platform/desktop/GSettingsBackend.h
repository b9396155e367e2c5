#pragma once
// Desktops that keep the wallpaper in GSettings: the GNOME family, Cinnamon, MATE.

#include "DesktopBackend.h"

#include <string>
#include <vector>

namespace kelvanor {

struct GSettingsTarget {
    std::string desktop;                   // shown to the user
    std::string schema;                    // e.g. org.gnome.desktop.background
    std::vector<std::string> pictureKeys;  // each written when the schema has it; the first one must exist
    bool plainPath = false;                // the keys take a path, not a file URI
};

GSettingsTarget gnomeTarget();
GSettingsTarget cinnamonTarget();
GSettingsTarget mateTarget();

class GSettingsBackend : public DesktopBackend {
public:
    explicit GSettingsBackend(GSettingsTarget target);
    std::string name() const override { return target_.desktop; }
    std::string method() const override { return "GSettings " + target_.schema; }
    void apply(const std::string& path) override;
    // In the "spanned" style, which lays the picture over the monitors' bounding box.
    Monitors monitors() const override { return Monitors::Spanned; }
    void applySpanned(const std::string& path) override;

private:
    void show(const std::string& path, bool spanned);

    GSettingsTarget target_;
};

// Whether the schema is installed; GIO aborts on a missing one, so ask first.
bool gsettingsSchemaInstalled(const std::string& schema);

} // namespace kelvanor
