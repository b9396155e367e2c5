#include "TrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace kelvanor {

std::unique_ptr<QObject> showWhenTrayExists(const std::function<void()>& show)
{
    // Qt finds an X11 notification area by itself, also one that appears
    // later. A D-Bus one (StatusNotifierItem) it looks for only once, when the
    // first icon is made: there the icon waits for the area.
    const QString statusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (QGuiApplication::platformName() == QLatin1String("xcb") || !bus.isConnected() ||
        bus.interface()->isServiceRegistered(statusNotifierWatcher)) {
        show();
        return nullptr;
    }
    auto watcher = std::make_unique<QDBusServiceWatcher>(statusNotifierWatcher, bus,
                                                         QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceRegistered, watcher.get(), show);
    return watcher;
}

} // namespace kelvanor
