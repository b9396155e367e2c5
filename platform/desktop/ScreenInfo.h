#pragma once

#include "MonitorLayout.h"

#include <QSize>
#include <vector>

namespace kelvanor {

// Before the application exists: where the user has not chosen, X11 (through
// Xwayland on a Wayland desktop), since Qt's Wayland platform cannot place the
// preview beside the settings window; Wayland where there is no X server.
// True when it chose, through QT_QPA_PLATFORM.
bool chooseDisplayPlatform();

// The monitors now, in device pixels; needs a QGuiApplication.
std::vector<Monitor> currentMonitors();
// Size of the primary monitor in device pixels.
QSize primaryScreenSize();

} // namespace kelvanor
