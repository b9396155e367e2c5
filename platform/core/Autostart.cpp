#include "Autostart.h"

#include "Error.h"
#include "FilePlaces.h"
#include "WholeFile.h"

#include <cerrno>
#include <unistd.h>

namespace kelvanor {

namespace {

constexpr int kDelaySeconds = 5;

// A string value of the entry: backslash, newline, tab and carriage return
// take an escape.
std::string stringValue(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// One argument of an Exec key, before the string escapes: quoted when it holds
// anything but plain characters; then ", `, $ and \ get a backslash. % is
// doubled for field codes.
std::string execArgument(const std::string& argument)
{
    bool plain = !argument.empty();
    std::string quoted;
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("/._+-,@:").find(c) != std::string_view::npos;
        plain = plain && safe;
    }
    return plain ? argument : '"' + quoted + '"';
}

} // namespace

std::string autostartEntryPath(const std::string& configHome)
{
    return configHome + "/autostart/kelvanor.desktop";
}

std::string autostartEntry(const std::string& program)
{
    const std::string delay = std::to_string(kDelaySeconds);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kelvanor\n"
           "Comment=Wechselt das Hintergrundbild nach Plan\n"
           "Icon=kelvanor\n"
           "Exec=" + stringValue(execArgument(program)) + "\n"
           // Once the program is removed, the entry starts nothing.
           "TryExec=" + stringValue(program) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n"
           "X-GNOME-Autostart-Delay=" + delay + "\n"
           "X-MATE-Autostart-Delay=" + delay + "\n"
           "X-KDE-autostart-after=panel\n"
           "X-KDE-autostart-phase=2\n"
           "X-LXQt-Need-Tray=true\n";
}

void enableAutostart(const std::string& configHome, const std::string& program)
{
    const std::string path = autostartEntryPath(configHome);
    makePrivateFolder(configHome + "/autostart/");
    if (!replaceWholeFile(path, autostartEntry(program)))
        throw fileCreateError(path);
}

void disableAutostart(const std::string& configHome)
{
    const std::string path = autostartEntryPath(configHome);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw fileDeleteError(path);
}

} // namespace kelvanor
