#pragma once

#include <QSize>

namespace kelvanor {

// Size of the primary screen in device pixels; needs a QGuiApplication.
QSize primaryScreenSize();

} // namespace kelvanor
