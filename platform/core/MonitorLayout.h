#pragma once
// Where each monitor lies and how many device pixels it shows. Desktops place
// monitors in a layout of their own units (scaled monitors take fewer of them)
// and turn a monitor's mode by its rotation.

#include <QRect>

#include <string>
#include <vector>

namespace kelvanor {

// A monitor as the desktop describes it.
struct MonitorMode {
    std::string name;    // the desktop's name of it ("DP-1", "HEADLESS-2")
    QPoint position;     // its top left corner in the layout
    QSize mode;          // device pixels, before the rotation
    int rotation = 0;    // degrees clockwise: 0, 90, 180, 270
    double scale = 1;    // device pixels per layout unit
    bool primary = false;
};

// A monitor as a wallpaper is made for it.
struct Monitor {
    std::string name;
    QSize size;       // device pixels as shown: what its own picture is rendered at
    QRect inDesktop;  // its part of one picture spanning all monitors (the bounding box, from 0,0)
    bool primary = false;
    bool operator==(const Monitor&) const = default;
};

// In the order given. Exactly one is primary: the one marked so, else the one
// at the layout's origin, else the first. The spanning picture has the
// largest scale among them, so no monitor's part is blown up.
std::vector<Monitor> monitorLayout(const std::vector<MonitorMode>& modes);

// The size of the picture that spans them all.
QSize desktopSize(const std::vector<Monitor>& monitors);

} // namespace kelvanor
