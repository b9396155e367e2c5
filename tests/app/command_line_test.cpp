/*
 * Tests how parseCommandLine turns an argument list into a Command, an exit code, an optional
 * autostart choice and optional text to print, and that commandName and commandFromName undo each
 * other. Each test builds a full argument list with arguments(), parses it and checks one of two
 * outcomes: no output and the expected command, or output holding a given phrase with exit code 0
 * or 2. The help tests also check the data folder line and the desktop line, which depends on the
 * KELVANOR_WALLPAPER_BACKEND environment variable.
 */
#include "CommandLine.h"

#include "DataFolder.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace kelvanor {
namespace {

// The parser gets the whole list with the program path first, as it stands in argv, so {"--next"}
// becomes the two entries "/usr/bin/kelvanor" and "--next".
QStringList arguments(std::initializer_list<const char*> words)
{
    QStringList list{QStringLiteral("/usr/bin/kelvanor")};
    for (const char* word : words)
        list << QString::fromUtf8(word);
    return list;
}

// A case whose parse must print nothing and yield the given command.
struct RunCase {
    std::initializer_list<const char*> words;
    Command command;
};

// No option means Start, a repeated option is accepted, and Qt's own options are skipped together
// with their values.
TEST(CommandLine, CommandsThatRunOrHandOver)
{
    const RunCase cases[] = {
        {{}, Command::Start},
        {{"--settings"}, Command::Settings},
        {{"--next"}, Command::Next},
        {{"--quit"}, Command::Quit},
        {{"-settings"}, Command::Settings}, // one dash, as some users type it
        {{"--next", "--next"}, Command::Next},
        {{"-platform", "xcb", "--settings"}, Command::Settings}, // Qt's own options pass
        {{"-session", "1234abcd", "-reverse"}, Command::Start},
    };
    for (const RunCase& c : cases) {
        const CommandLine line = parseCommandLine(arguments(c.words));
        EXPECT_FALSE(line.output.has_value()) << *c.words.begin();
        EXPECT_EQ(line.command, c.command);
    }
}

// A case whose parse must print text: exit code 0 for help and version, 2 for a usage error, and a
// phrase the text must contain.
struct PrintCase {
    std::initializer_list<const char*> words;
    int exitCode;
    const char* textContains;
};

// "--next --help" shows that help wins over a command. Two different commands conflict. The
// autostart value is case sensitive, so "ON" is refused. "--autostart" may not be combined with a
// command.
TEST(CommandLine, StartsThatOnlyPrint)
{
    const PrintCase cases[] = {
        {{"--help"}, 0, "--settings"},
        {{"-h"}, 0, "Optionen:"},
        {{"--version"}, 0, "Kelvanor "},
        {{"--next", "--help"}, 0, "Aufruf: kelvanor"},
        {{"--bogus"}, 2, "unbekannte Option \"bogus\""},
        {{"bild.jpg"}, 2, "unerwartetes Argument \"bild.jpg\""},
        {{"--next", "--quit"}, 2, "nur eine der Optionen"},
        {{"--autostart", "an"}, 2, "--autostart erwartet on oder off, nicht \"an\""},
        {{"--autostart=ON"}, 2, "nicht \"ON\""},
        {{"--autostart"}, 2, "einer Option fehlt ihr Wert"},
        {{"--autostart", "on", "--next"}, 2, "--autostart steht allein"},
    };
    for (const PrintCase& c : cases) {
        const CommandLine line = parseCommandLine(arguments(c.words));
        // ASSERT ends the test at the first case without output, so the next lines never
        // dereference an empty optional.
        ASSERT_TRUE(line.output.has_value()) << c.textContains;
        EXPECT_EQ(line.exitCode, c.exitCode) << c.textContains;
        EXPECT_TRUE(line.output->contains(QString::fromUtf8(c.textContains))) << line.output->toStdString();
    }
}

// The value may follow as a separate word or after "=", with one or two dashes. Without the
// option, autostart stays empty.
TEST(CommandLine, AutostartTakesOnOrOff)
{
    struct Case {
        std::initializer_list<const char*> words;
        bool on;
    };
    const Case cases[] = {
        {{"--autostart", "on"}, true},
        {{"--autostart=off"}, false},
        {{"-autostart", "off"}, false},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(arguments(c.words));
        EXPECT_FALSE(line.output.has_value()) << *c.words.begin();
        EXPECT_EQ(line.autostart, std::optional<bool>(c.on));
    }
    EXPECT_FALSE(parseCommandLine(arguments({"--next"})).autostart.has_value());
}

TEST(CommandLine, HelpNamesEveryOptionAndFileInGerman)
{
    const QString help = *parseCommandLine(arguments({"--help"})).output;
    for (const char* text : {"--settings", "--next", "--quit", "--autostart on|off", "--help", "--version",
                             "Einstellungsfenster", "Dateien:", "Kelvanor.ini", "Hilfe.html", "kelvanor.bmp",
                             "/autostart/kelvanor.desktop"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
}

// The data folder's line says what lies there on this system: the desktop's
// copies and the picture rendered ahead.
TEST(CommandLine, HelpSaysWhatTheDataFolderHolds)
{
    const QString help = *parseCommandLine(arguments({"--help"})).output;
    const QString folder = QString::fromStdString(programDataFolder().string());
    // The line must match exactly: two leading spaces, the label padded to column 22, the folder
    // with a trailing slash, and a second line indented to the same column.
    EXPECT_TRUE(help.contains(QStringLiteral("  Programmdaten       %1/\n"
                                             "                      (Kopien für den Desktop, das nächste Bild "
                                             "vorab berechnet)\n")
                                  .arg(folder)))
        << help.toStdString();
}

TEST(CommandLine, HelpNamesTheDesktopAndHowThePictureGetsThere)
{
    const struct {
        const char* backend;
        const char* line;
    } cases[] = {
        {"x11", "Arbeitsfläche       X11: Hintergrund des Wurzelfensters (_XROOTPMAP_ID); gilt nur bis zum "
                "Abmelden, Kelvanor setzt es beim Start erneut\n"},
        {"none", "Arbeitsfläche       unbekannt: keiner, das Bild wird nicht gesetzt\n"},
    };
    // The variable is saved first and written back at the end, so the backend chosen here does not
    // reach later tests.
    const QByteArray before = qgetenv("KELVANOR_WALLPAPER_BACKEND");
    for (const auto& c : cases) {
        qputenv("KELVANOR_WALLPAPER_BACKEND", c.backend);
        const QString help = *parseCommandLine(arguments({"--help"})).output;
        EXPECT_TRUE(help.contains(QString::fromUtf8(c.line))) << help.toStdString();
    }
    qputenv("KELVANOR_WALLPAPER_BACKEND", before);
}

// Every command survives the trip to a name and back. An unknown name and an empty name both give
// no command.
TEST(CommandLine, CommandNamesTravelBothWays)
{
    for (Command command : {Command::Start, Command::Settings, Command::Next, Command::Quit})
        EXPECT_EQ(commandFromName(commandName(command)), command);
    EXPECT_FALSE(commandFromName("reboot").has_value());
    EXPECT_FALSE(commandFromName("").has_value());
}

} // namespace
} // namespace kelvanor
