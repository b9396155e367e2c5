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

std::vector<Monitor> currentMonitors()
{
#ifndef _WIN32
    // Through Xwayland the screens are the compositor's logical ones, scaled
    // up and soft on a scaled monitor: the compositor knows the device pixels.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        std::vector<MonitorMode> outputs = waylandOutputs();
        // wlroots tells no place in wl_output; Xwayland's screens of the same
        // names lie where the compositor placed them.
        for (MonitorMode& output : outputs)
            for (const QScreen* screen : QGuiApplication::screens())
                if (screen->name().toStdString() == output.name)
                    output.position = screen->geometry().topLeft();
        if (!outputs.empty())
            return monitorLayout(outputs);
    }
#endif
    std::vector<MonitorMode> modes;
    QScreen* const primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
#ifdef _WIN32
    // Windows spreads one picture in the user's style: without the span style
    // set, a bounding-box picture would be cut on every monitor.
    screens = {primary};
#endif
    for (const QScreen* screen : screens) {
        if (!screen)
            continue;
        // Device pixels, as the wallpaper is shown unscaled.
        const double scale = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        modes.push_back({screen->name().toStdString(), geometry.topLeft(), geometry.size() * scale, 0, scale,
                         screen == primary});
    }
    return monitorLayout(modes);
}

QSize primaryScreenSize()
{
    for (const Monitor& monitor : currentMonitors())
        if (monitor.primary)
            return monitor.size;
    return {};
}

} // namespace kelvanor
