#pragma once
// The monitors as a Wayland compositor describes them, in device pixels. A
// program that runs through Xwayland sees only the compositor's logical size
// (half of a scale-2 monitor), so the wallpaper's size is asked here.

#include <QRect>
#include <vector>

namespace kelvanor {

struct WaylandOutput {
    QPoint position;    // in the compositor's layout
    QSize devicePixels; // as shown, rotation applied
};

// The compositor's outputs; empty when WAYLAND_DISPLAY names none that answers.
std::vector<WaylandOutput> waylandOutputs();

} // namespace kelvanor
