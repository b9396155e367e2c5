#pragma once
// The program's command-line options. A start either runs the program (or hands
// its request to the one already running) or only prints a text and ends.

#include <QString>
#include <QStringList>
#include <optional>

namespace kelvanor {

// What a start asks of the program.
enum class Command {
    Start,    // a plain start: run; when one already runs, show its settings window
    Settings, // --settings: show the settings window
    Next,     // --next: change the wallpaper now, as "Bild wechseln" does
    Quit,     // --quit: end the program, as "Beenden" does
};

struct CommandLine {
    Command command = Command::Start;
    // Set when the start only prints a text (help, version, a usage error) and ends.
    std::optional<QString> output;
    int exitCode = 0;
    // --autostart on|off: write (true) or remove the user's session-start entry, then end.
    std::optional<bool> autostart;
};

// arguments[0] is the program's own name.
CommandLine parseCommandLine(const QStringList& arguments);

// One-word names of the commands, as they travel to the running program.
QByteArray commandName(Command command);
std::optional<Command> commandFromName(const QByteArray& name);

} // namespace kelvanor
