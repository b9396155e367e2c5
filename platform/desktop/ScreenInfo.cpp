#include "ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelvanor {

QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Device pixels, as the wallpaper is shown unscaled.
    return screen->size() * screen->devicePixelRatio();
}

} // namespace kelvanor
