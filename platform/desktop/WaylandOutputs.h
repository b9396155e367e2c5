#pragma once
// The monitors as a Wayland compositor describes them, in device pixels. A
// program that runs through Xwayland sees only the compositor's logical size
// (half of a scale-2 monitor), so the wallpaper's sizes are asked here.

#include "MonitorLayout.h"

#include <vector>

namespace kelvanor {

// The compositor's outputs; empty when WAYLAND_DISPLAY names none that answers.
// Wayland knows no primary monitor: none is marked.
std::vector<MonitorMode> waylandOutputs();

} // namespace kelvanor
