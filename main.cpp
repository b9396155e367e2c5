// Kelvanor: changes the desktop wallpaper on a schedule. The program lives as
// an icon in the notification area; its settings window is shown on demand.
// It runs once per user: a later start hands its command to the running one.

#include "Autostart.h"
#include "CommandLine.h"
#include "Console.h"
#include "DataFolder.h"
#include "DesktopWallpaperInstaller.h"
#include "Error.h"
#include "ErrorReport.h"
#include "FilePlaces.h"
#include "PathText.h"
#include "QtTranslation.h"
#include "ScreenInfo.h"
#include "SingleInstance.h"
#include "SystemInfo.h"
#include "TA_Main.h"
#include "TerminationSignals.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSessionManager>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace kelvanor;

// How long a later start waits for the running program to take its command
// (one that has just started may not listen yet).
constexpr int handOverTimeoutMs = 10000;

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The user's one program; empty, with the reason, when no private folder can
// hold its socket: the program then runs unguarded and says so.
std::optional<SingleInstance> userInstance(QString& problem)
{
    try {
        return std::optional<SingleInstance>(std::in_place, instanceFolder());
    } catch (const Error& e) {
        problem = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// --autostart on|off: the user's session-start entry, written or removed at once.
int switchAutostart(bool on)
{
    const std::string config = userConfigHome();
    try {
        if (on)
            enableAutostart(config, programPath().empty() ? "kelvanor" : programPath());
        else
            disableAutostart(config);
    } catch (const Error& e) {
        writeReply(QStringLiteral("Kelvanor: %1\n").arg(QString::fromUtf8(e.what())), stderr);
        return 1;
    }
    const QString entry = QString::fromUtf8(shownPath(autostartEntryPath(config)));
    writeReply(on ? QStringLiteral("Kelvanor startet ab der nächsten Anmeldung mit der Sitzung (%1).\n").arg(entry)
             : QStringLiteral("Kelvanor startet nicht mehr mit der Sitzung.\n"),
          stdout);
    return 0;
}

// For bench/change.sh only: how long a change asked for by --next took until
// the installer was called (the wallpaper file in place) and until the change
// ended, in microseconds, one line per change appended to the file
// KELVANOR_CHANGE_TIMES names. It wraps the installer to see the first moment.
class ChangeTimes : public WallpaperInstaller {
public:
    ChangeTimes(WallpaperInstaller& installer, std::string path) : installer_(installer), path_(std::move(path)) {}

    InstallOutcome install(const std::string& bmpPath, const std::string& ownCopy) override
    {
        fileInPlace_ = clock_.nsecsElapsed();
        return installer_.install(bmpPath, ownCopy);
    }
    bool takesSeveralMonitors() const override { return installer_.takesSeveralMonitors(); }
    InstallOutcome installEach(const std::string& bmpPath, const std::vector<MonitorPicture>& pictures) override
    {
        fileInPlace_ = clock_.nsecsElapsed();
        return installer_.installEach(bmpPath, pictures);
    }
    void changeStarts()
    {
        clock_.start();
        fileInPlace_ = -1;
    }
    void changeEnded() const
    {
        if (std::FILE* file = std::fopen(path_.c_str(), "a")) {
            std::fprintf(file, "%lld %lld\n", static_cast<long long>(fileInPlace_ / 1000),
                         static_cast<long long>(clock_.nsecsElapsed() / 1000));
            std::fclose(file);
        }
    }

private:
    WallpaperInstaller& installer_;
    std::string path_;
    QElapsedTimer clock_;
    std::int64_t fileInPlace_ = -1;
};
ChangeTimes* changeTimes = nullptr;

// What a command asks of the running program: what its menu items do.
void carryOut(TA_Main& window, Command command)
{
    switch (command) {
    case Command::Start:
    case Command::Settings: window.trayIcon().M_EinstellungenClick(); break;
    case Command::Next:
        if (changeTimes)
            changeTimes->changeStarts();
        window.trayIcon().M_WechselClick();
        if (changeTimes)
            changeTimes->changeEnded();
        break;
    case Command::Quit: window.trayIcon().Beenden1Click(); break;
    }
}

// Qt ends the process with exit() when the X server goes away (a bare X11
// session ending before its clients); the log's end entry is written then too.
WallpaperEngine* engineToEnd = nullptr;

void endAtExit()
{
    if (WallpaperEngine* engine = std::exchange(engineToEnd, nullptr)) {
        reportErrorsOnStderr();
        runReported([engine] { engine->FormDestroy(); });
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything else: a signal during the start must still let the end steps run.
    catchTerminationSignals();
    const CommandLine commandLine = parseCommandLine(argumentList(argc, argv));
    if (commandLine.output) {
        writeReply(*commandLine.output, commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }
    if (commandLine.autostart)
        return switchAutostart(*commandLine.autostart);
    const Command command = commandLine.command;

    QString instanceProblem;
    std::optional<SingleInstance> instance = userInstance(instanceProblem);
    try {
        if (instance && !instance->claim()) {
            releaseTerminationSignals(); // only a hand-over: a signal ends it as usual
            if (instance->send(commandName(command), handOverTimeoutMs))
                return 0;
            writeReply(QStringLiteral("Kelvanor: das laufende Programm antwortet nicht.\n"), stderr);
            return 1;
        }
    } catch (const Error& e) {
        instanceProblem = QString::fromUtf8(e.what());
        instance.reset();
    }
    if (!instanceProblem.isEmpty())
        writeReply(QStringLiteral("Kelvanor: %1\n").arg(instanceProblem), stderr);
    if (command == Command::Quit) {
        writeReply(QStringLiteral("Kelvanor läuft nicht.\n"), stdout);
        return 0;
    }

    const bool platformChosen = chooseDisplayPlatform();
    QApplication app(argc, argv);
    if (platformChosen) // programs started later (the help page's browser) choose for themselves
        qunsetenv("QT_QPA_PLATFORM");
    installGermanQtTexts(app);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(programIcon());
    quitOnTerminationSignals();
    // The autostart starts the program at the next logon; a session manager
    // that started it again would only open its settings window.
    QObject::connect(&app, &QGuiApplication::commitDataRequest,
                     [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    // Commands wait until the window exists: its creation may show an error
    // box, whose loop already takes later starts' commands.
    TA_Main* window = nullptr;
    std::vector<Command> waiting;
    if (command != Command::Start)
        waiting.push_back(command);
    if (instance) {
        QObject::connect(&*instance, &SingleInstance::commandReceived, [&window, &waiting](const QByteArray& name) {
            if (const std::optional<Command> received = commandFromName(name)) {
                if (window)
                    carryOut(*window, *received);
                else
                    waiting.push_back(*received);
            }
        });
        instance->listen();
    }

    const std::unique_ptr<DesktopWallpaperInstaller> installer = createWallpaperInstaller();
    const InstallOutcome restored = installer->restoreLastWallpaper();

    std::optional<ChangeTimes> timedInstaller;
    if (const char* timesPath = std::getenv("KELVANOR_CHANGE_TIMES"); timesPath && *timesPath)
        changeTimes = &timedInstaller.emplace(*installer, timesPath);

    // Created hidden; it stays hidden until the user asks for it.
    const FilePlaces places = locateFilePlaces();
    WallpaperInstaller& changeInstaller = timedInstaller ? static_cast<WallpaperInstaller&>(*timedInstaller) : *installer;
    TA_Main A_Main(changeInstaller, {currentUserName(), places.appPath, defaultPictureFolder(), places.formerFolder,
                                     places.helpPage, programDataFolder().string()});
    engineToEnd = &A_Main.engine();
    std::atexit(endAtExit);
    if (!places.problem.empty())
        A_Main.showInstallProblem(QString::fromStdString(places.problem));
    if (!restored.problem.empty())
        A_Main.showInstallProblem(QString::fromStdString(restored.problem));
    if (!instanceProblem.isEmpty())
        A_Main.showInstallProblem(instanceProblem);

    window = &A_Main;
    QTimer::singleShot(0, &A_Main, [&A_Main, &waiting] {
        for (Command waited : std::exchange(waiting, {}))
            carryOut(A_Main, waited);
    });

    // An end asked for before the loop runs (a signal during a start-up error
    // box or a long scan) ends the program at once.
    int result = 0;
    if (!endRequested())
        result = QApplication::exec();
    // Nobody may be left to close a box now (the session is ending).
    reportErrorsOnStderr();
    engineToEnd = nullptr;
    A_Main.FormDestroy();
    return result;
}
