#pragma once

#include <QSize>

namespace kelvanor {

// Before the application exists: where the user has not chosen, X11 (through
// Xwayland on a Wayland desktop), since Qt's Wayland platform cannot place the
// preview beside the settings window; Wayland where there is no X server.
// True when it chose, through QT_QPA_PLATFORM.
bool chooseDisplayPlatform();

// Size of the primary screen in device pixels; needs a QGuiApplication.
QSize primaryScreenSize();

} // namespace kelvanor
