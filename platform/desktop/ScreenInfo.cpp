#include "ScreenInfo.h"

#ifndef _WIN32
#include "WaylandOutputs.h"
#endif

#include <QGuiApplication>
#include <QScreen>

namespace kelvanor {

bool chooseDisplayPlatform()
{
#ifdef _WIN32
    return false;
#else
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland;xcb" : "xcb;wayland");
    return true;
#endif
}

QSize primaryScreenSize()
{
#ifndef _WIN32
    // Through Xwayland the screen is the compositor's logical one, scaled up
    // and soft on a scaled monitor: the compositor knows the device pixels.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const std::vector<WaylandOutput> outputs = waylandOutputs();
        for (const WaylandOutput& output : outputs)
            if (output.position.isNull())
                return output.devicePixels;
        if (!outputs.empty())
            return outputs.front().devicePixels;
    }
#endif
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Device pixels, as the wallpaper is shown unscaled.
    return screen->size() * screen->devicePixelRatio();
}

} // namespace kelvanor
