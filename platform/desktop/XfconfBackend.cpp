/*
 * Sets the wallpaper through xfdesktop's settings in Xfconf over the session D-Bus. It reads every
 * property under /backdrop of the xfce4-desktop channel, picks each last-image key and writes the
 * picture's path into it. When no such key exists yet, it writes workspace-0 keys built from
 * monitorNames_ instead. A stored image style of "None" is switched to stretched so the picture
 * shows. Any other D-Bus error is thrown through throwDBusError.
 */
#include "XfconfBackend.h"

#include "DBusCall.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QVariantMap>

namespace kelvanor {
namespace {

const QString kChannel = QStringLiteral("xfce4-desktop");

QDBusMessage xfconfCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                          QStringLiteral("org.xfce.Xfconf"), method);
}

[[noreturn]] void fail(const QDBusMessage& reply)
{
    throwDBusError(reply, "Xfconf", "org.xfce.Xfconf");
}

// Every property under /backdrop; empty when there is none yet.
QVariantMap backdropProperties()
{
    QDBusMessage call = xfconfCall(QStringLiteral("GetAllProperties"));
    call << kChannel << QStringLiteral("/backdrop");
    const QDBusMessage reply = callOnSessionBus(call);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A channel with nothing under /backdrop answers with an error ending in PropertyNotFound,
        // which counts as empty; other errors throw.
        if (reply.errorName().endsWith(QLatin1String("PropertyNotFound")))
            return {};
        fail(reply);
    }
    QVariantMap properties;
    if (!reply.arguments().isEmpty())
        reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    return properties;
}

// Every last-image property, whatever the version names its screens,
// monitors and workspaces.
QStringList pictureProperties(const QVariantMap& backdrop)
{
    // Any text fills the screen, monitor and workspace parts, e.g.
    // /backdrop/screen0/monitoreDP-1/workspace2/last-image; deeper or shorter keys do not match.
    static const QRegularExpression pattern(
        QStringLiteral("^/backdrop/screen[^/]*/monitor[^/]*/workspace[^/]*/last-image$"));
    QStringList names;
    for (auto it = backdrop.cbegin(); it != backdrop.cend(); ++it) {
        if (pattern.match(it.key()).hasMatch())
            names << it.key();
    }
    return names;
}

void setProperty(const QString& property, const QVariant& value)
{
    QDBusMessage call = xfconfCall(QStringLiteral("SetProperty"));
    // Wrapped in QDBusVariant so the value is sent as a D-Bus variant.
    call << kChannel << property << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = callOnSessionBus(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        fail(reply);
}

// xfdesktop's image styles: "None" shows only the colour, "Stretched" the whole picture.
constexpr int kStyleNone = 0;
constexpr int kStyleStretched = 3;

} // namespace

XfconfBackend::XfconfBackend(MonitorNames monitorNames)
    : monitorNames_(std::move(monitorNames))
{
}

void XfconfBackend::apply(const std::string& path)
{
    const QVariantMap backdrop = backdropProperties();
    QStringList properties = pictureProperties(backdrop);
    if (properties.isEmpty()) {
        // Reached only when xfdesktop stored no image yet; names {"HDMI-1"} give
        // /backdrop/screen0/monitorHDMI-1/workspace0/last-image.
        for (const std::string& monitor : monitorNames_())
            properties << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image")
                              .arg(QString::fromStdString(monitor));
    }
    // decodeName turns the path from the local 8-bit encoding into a QString.
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    for (const QString& property : properties) {
        setProperty(property, file);
        // The user's style stays, except "None", which would show no picture at all.
        QString style = property;
        // The style key sits beside the image key, e.g. .../workspace0/image-style; a style key
        // that is absent stays unset.
        style.replace(QLatin1String("/last-image"), QLatin1String("/image-style"));
        if (const auto it = backdrop.constFind(style); it != backdrop.cend() && it->toInt() == kStyleNone)
            setProperty(style, kStyleStretched);
    }
}

std::vector<std::string> qtScreenNames()
{
    std::vector<std::string> names;
    // Screens are only asked when the running application is a QGuiApplication; otherwise the
    // fallback below applies.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            names.push_back(screen->name().toStdString());
    }
    if (names.empty())
        names.push_back("0");  // the numbering of older xfdesktop versions
    return names;
}

} // namespace kelvanor
