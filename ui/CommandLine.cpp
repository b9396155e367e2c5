/*
 * Turns the program's arguments into a CommandLine. The result is either text to print with an
 * exit code (help, version, or a usage error with code 2) or a command plus an optional autostart
 * choice. parseCommandLine registers the command options from one table, along with autostart,
 * help, version and Qt's own options. It then checks, in order, for parse errors, stray arguments,
 * help, version, more than one command, and the autostart value. commandName and commandFromName
 * map commands to byte names and back; an unknown name gives nothing.
 */
#include "CommandLine.h"

#include "Autostart.h"
#include "DataFolder.h"
#include "DesktopWallpaperInstaller.h"
#include "FilePlaces.h"
#include "PathText.h"
#include "SystemInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <array>

#ifndef KELVANOR_VERSION
// Without a version set at build time, "--version" prints "Kelvanor 0".
#define KELVANOR_VERSION "0"
#endif

namespace kelvanor {

namespace {

// One table feeds both the parser and the help text, so a command's option name and its help line
// come from the same entry.
struct CommandOption {
    Command command;
    const char* name;
    const char* description;
};

constexpr std::array commandOptions{
    CommandOption{Command::Settings, "settings", "zeigt das Einstellungsfenster"},
    CommandOption{Command::Next, "next", "wechselt das Hintergrundbild sofort (wie \"Bild wechseln\")"},
    CommandOption{Command::Quit, "quit", "beendet das laufende Programm (wie \"Beenden\")"},
};

// Qt's own options (QApplication takes them out later) are no error here.
constexpr std::array qtOptionsWithValue{"platform", "platformtheme", "platformpluginpath", "display", "session",
                                        "style", "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon"};
// These are registered as value-less options so that, for example, "-reverse" parses instead of
// being reported as unknown.
constexpr std::array qtFlags{"reverse", "sync", "nograb", "dograb"};

// The files this start would use, found as the program finds them.
QString filesText()
{
    // Paths are found as a real start finds them, then shown through shownPath. arg fills
    // placeholders by number, in the order of its arguments: programDataContents becomes %4 and
    // the data folder becomes %5. The "Programmdaten" line therefore shows the folder, with the
    // contents in parentheses below it.
    const FilePlaces places = locateFilePlaces();
    const auto local = [](const std::string& path) { return QString::fromUtf8(shownPath(path)); };
    return QStringLiteral("\nDateien:\n"
                          "  Einstellungen       %1Kelvanor.ini (ein Abschnitt je Benutzer)\n"
                          "  Start-Stopp-Log     %1%2.<Endung> (Endung laut Einstellungen, sonst xls)\n"
                          "  Hilfeseite          %3\n"
                          "  Hintergrundbild     kelvanor.bmp im Bildverzeichnis\n"
                          "  Programmdaten       %5\n"
                          "                      (%4)\n"
                          "  Sitzungsstart       %6 (--autostart on)\n"
                          "  Arbeitsfläche       %7\n")
        .arg(local(places.appPath), local(currentUserName()), local(places.helpPage),
             QString::fromUtf8(programDataContents), local(withFinalSeparator(programDataFolder().string())),
             local(autostartEntryPath(userConfigHome())),
             QString::fromStdString(createWallpaperInstaller()->description()));
}

QString helpText(const QString& program)
{
    QString text = QStringLiteral(
                       "Aufruf: %1 [OPTION]\n"
                       "Wechselt das Hintergrundbild des Desktops nach Zeitplan. Das Programm läuft\n"
                       "einmal je Benutzer; ein weiterer Aufruf gibt seinen Auftrag an das laufende\n"
                       "Programm weiter. Ohne Option startet es, oder es zeigt das Einstellungsfenster\n"
                       "des laufenden Programms.\n\n"
                       "Optionen:\n")
                       .arg(program);
    const auto line = [&text](const QString& option, const char* description) {
        // A field width of -20 left-aligns the option in 20 columns so that descriptions line up.
        // A longer option pushes its description right without being cut.
        text += QStringLiteral("  %1%2\n").arg(option, -20).arg(QString::fromUtf8(description));
    };
    for (const CommandOption& option : commandOptions)
        line(QStringLiteral("--") + QLatin1String(option.name), option.description);
    line(QStringLiteral("--autostart on|off"), "startet Kelvanor mit jeder Anmeldung (on) oder nicht mehr (off)");
    line(QStringLiteral("-h, --help"), "zeigt diese Hilfe");
    line(QStringLiteral("-v, --version"), "zeigt die Version");
    text += QStringLiteral("\n--settings und --next starten das Programm, wenn es noch nicht läuft.\n");
    return text + filesText();
}

// Help and version exit with 0. The command and autostart fields keep CommandLine's defaults.
CommandLine printed(QString text, int exitCode = 0)
{
    CommandLine result;
    result.output = std::move(text);
    result.exitCode = exitCode;
    return result;
}

CommandLine usageError(const QString& program, const QString& message)
{
    // Exit code 2 marks a usage error. %1 appears twice, giving for example "kelvanor: unbekannte
    // Option "x"" followed by "\"kelvanor --help\" zeigt die Optionen.".
    return printed(QStringLiteral("%1: %2\n\"%1 --help\" zeigt die Optionen.\n").arg(program, message), 2);
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    // Only argument zero's file name is shown, so "/usr/bin/kelvanor" gives "kelvanor". With no
    // arguments at all, "kelvanor" is used.
    const QString program = arguments.isEmpty() ? QStringLiteral("kelvanor") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    // In this mode "-settings" reads as "--settings" rather than as the short options s, e, t and
    // so on. Qt's single-dash options such as "-platform" are also recognised this way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const CommandOption& option : commandOptions)
        parser.addOption(QCommandLineOption(QLatin1String(option.name)));
    parser.addOption(QCommandLineOption(QStringLiteral("autostart"), QString(), QStringLiteral("on|off")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
    for (const char* name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    for (const char* name : qtFlags)
        parser.addOption(QCommandLineOption(QLatin1String(name)));

    // parse fails on an unknown option or on a value option given without its value. Only the
    // first unknown name is reported.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError(program, QStringLiteral("unbekannte Option \"%1\"").arg(parser.unknownOptionNames().first()));
        return usageError(program, QStringLiteral("einer Option fehlt ihr Wert"));
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(program, QStringLiteral("unerwartetes Argument \"%1\"").arg(parser.positionalArguments().first()));
    // Help returns before version and before any command is looked at, so "--next --help" prints
    // the help.
    if (parser.isSet(QStringLiteral("help")))
        return printed(helpText(program));
    if (parser.isSet(QStringLiteral("version")))
        return printed(QStringLiteral("Kelvanor %1\n").arg(QLatin1String(KELVANOR_VERSION)));

    CommandLine result;
    int commands = 0;
    // Every set command option is counted. result.command ends as the last set one in table order,
    // but two or more are rejected just below. With none set, the command stays at CommandLine's
    // default.
    for (const CommandOption& option : commandOptions) {
        if (parser.isSet(QLatin1String(option.name))) {
            result.command = option.command;
            ++commands;
        }
    }
    if (commands > 1)
        return usageError(program, QStringLiteral("nur eine der Optionen --settings, --next und --quit ist erlaubt"));
    if (parser.isSet(QStringLiteral("autostart"))) {
        const QString word = parser.value(QStringLiteral("autostart"));
        if (word != QLatin1String("on") && word != QLatin1String("off"))
            return usageError(program, QStringLiteral("--autostart erwartet on oder off, nicht \"%1\"").arg(word));
        // Autostart stands alone: "--autostart on --next" is a usage error even though both parts
        // are valid.
        if (commands > 0)
            return usageError(program, QStringLiteral("--autostart steht allein, ohne --settings, --next oder --quit"));
        // Set only when the option is given; otherwise result.autostart keeps CommandLine's
        // default.
        result.autostart = word == QLatin1String("on");
    }
    return result;
}

QByteArray commandName(Command command)
{
    switch (command) {
    case Command::Start: return "start";
    case Command::Settings: return "settings";
    case Command::Next: return "next";
    case Command::Quit: return "quit";
    }
    // Reached only for a value outside the four enumerators, and it gives an empty name.
    return {};
}

std::optional<Command> commandFromName(const QByteArray& name)
{
    // Searches the four commands in turn. Since none of them has an empty name, an empty or
    // unknown name gives nullopt.
    for (Command command : {Command::Start, Command::Settings, Command::Next, Command::Quit}) {
        if (commandName(command) == name)
            return command;
    }
    return std::nullopt;
}

} // namespace kelvanor
