/*
 * Makes a file the picture of every Plasma desktop. plasmaWallpaperScript turns the path into a
 * fully encoded file URL and embeds it through jsonStringLiteral, so no character of the path can
 * end the string or break the script. apply then sends that script to plasmashell's evaluateScript
 * on the session bus, and an error reply becomes an exception.
 */
#include "PlasmaBackend.h"

#include "DBusCall.h"

#include <QFile>
#include <QUrl>

namespace kelvanor {

std::string jsonStringLiteral(std::string_view utf8)
{
    static const char hex[] = "0123456789abcdef";
    std::string literal = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '"' || byte == '\\') {
            literal += '\\';
            literal += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7f) {
            literal += "\\u00";
            literal += hex[byte >> 4];
            literal += hex[byte & 0xf];
        } else if (byte == 0xe2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(utf8[i + 2]) & 0xfe) == 0xa8) {
            // U+2028 and U+2029 end a line in older JavaScript engines.
            literal += (static_cast<unsigned char>(utf8[i + 2]) == 0xa8) ? "\\u2028" : "\\u2029";
            // Skips the two continuation bytes that the escape just stood for. The mask 0xfe
            // accepts a third byte of 0xa8 or 0xa9 alike.
            i += 2;
        } else {
            literal += static_cast<char>(byte);
        }
    }
    return literal + "\"";
}

std::string plasmaWallpaperScript(const std::string& path)
{
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
    const std::string image = jsonStringLiteral(url.toString(QUrl::FullyEncoded).toStdString());
    return "var all = desktops();\n"
           "for (var i = 0; i < all.length; i++) {\n"
           "    var d = all[i];\n"
           "    d.wallpaperPlugin = \"org.kde.image\";\n"
           "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
           "    d.writeConfig(\"Image\", " + image + ");\n"
           "}\n";
}

void PlasmaBackend::apply(const std::string& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << QString::fromStdString(plasmaWallpaperScript(path));
    const QDBusMessage reply = callOnSessionBus(call);
    // The call runs synchronously, and only an error reply counts as failure; the script's own
    // output is not looked at.
    if (reply.type() == QDBusMessage::ErrorMessage)
        throwDBusError(reply, "Plasma", "org.kde.plasmashell");
}

} // namespace kelvanor
