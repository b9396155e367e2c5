// Chooses the desktop's backend once, at start-up.

#include "DesktopWallpaperInstaller.h"

#include "Error.h"

#ifdef _WIN32
#include "WindowsWallpaper.h"
#else
#include "CommandBackends.h"
#include "DataFolder.h"
#include "DesktopDetection.h"
#include "FilePlaces.h"
#include "GSettingsBackend.h"
#include "PlasmaBackend.h"
#include "SwaySocket.h"
#include "X11RootBackend.h"
#include "XfconfBackend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <optional>
#include <unistd.h>
#endif

namespace kelvanor {

#ifdef _WIN32

// Without a store, deliver hands the caller's path straight to the backend, and
// restoreLastWallpaper returns at once.
std::unique_ptr<DesktopWallpaperInstaller> createWallpaperInstaller()
{
    return std::make_unique<DesktopWallpaperInstaller>(makeWindowsBackend(), nullptr);
}

#else

namespace {

// Answers detection's questions from the live system. It shares its runner with the backends that
// makeBackend creates.
class SystemDesktopProbe : public DesktopProbe {
public:
    explicit SystemDesktopProbe(std::shared_ptr<ProcessRunner> runner)
        : runner_(std::move(runner))
    {
    }
    // A name counts when it is owned now or can be activated. Without an interface on the session
    // bus, the answer is false.
    bool busNameAvailable(const std::string& name) override
    {
        const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        if (!bus)
            return false;
        const QString service = QString::fromStdString(name);
        return bus->isServiceRegistered(service).value() || bus->activatableServiceNames().value().contains(service);
    }
    bool processRunning(const std::string& program, const std::string& argument) override
    {
        return runner_->isRunning(program, argument);
    }
    bool schemaInstalled(const std::string& schema) override { return gsettingsSchemaInstalled(schema); }
    bool desktopWindowExists() override { return x11DesktopWindowExists(); }
    std::string swaySocket() override
    {
        // The search runs only on the first call. Later calls return the same string, an empty one
        // included, so detectBackend and makeBackend (which asks twice for Sway) see one answer.
        if (!swaySocket_)
            swaySocket_ = findSwaySocket(processEnvironment, ::getuid());
        return *swaySocket_;
    }

private:
    std::shared_ptr<ProcessRunner> runner_;
    std::optional<std::string> swaySocket_;
};

// The user whose background programs count: the owner of the compositor's socket.
unsigned compositorUser(const std::string& socket)
{
    // When the owner of the socket cannot be found, the current process's user is used instead.
    return fileOwner(socket).value_or(::getuid());
}

// Derived the same way as the socket that requireNothingCovers treats as its own.
std::string waylandSocket()
{
    return waylandSocketOf(processEnvironment("WAYLAND_DISPLAY"), processEnvironment("XDG_RUNTIME_DIR"));
}

class UnsupportedBackend : public DesktopBackend {
public:
    std::string name() const override { return "unbekannt"; }
    std::string method() const override { return "keiner, das Bild wird nicht gesetzt"; }
    // Nothing to show again at the next start.
    bool persists() const override { return true; }
    void apply(const std::string&) override
    {
        throw Error("Keine unterstützte Arbeitsfläche gefunden (XDG_CURRENT_DESKTOP: \"" +
                    processEnvironment("XDG_CURRENT_DESKTOP") + "\").");
    }
};

// Backend::Windows and Backend::None both reach the default branch and get UnsupportedBackend.
// Swaybg keeps its pid file in dataFolder, so an earlier run's swaybg can be found again.
std::unique_ptr<DesktopBackend> makeBackend(Backend kind, const std::shared_ptr<ProcessRunner>& runner,
                                            DesktopProbe& probe, const std::filesystem::path& dataFolder)
{
    switch (kind) {
    case Backend::Gnome:
        return std::make_unique<GSettingsBackend>(gnomeTarget());
    case Backend::Cinnamon:
        return std::make_unique<GSettingsBackend>(cinnamonTarget());
    case Backend::Mate:
        return std::make_unique<GSettingsBackend>(mateTarget());
    case Backend::Kde:
        return std::make_unique<PlasmaBackend>();
    case Backend::Xfce:
        return std::make_unique<XfconfBackend>(qtScreenNames);
    case Backend::Lxde:
        return std::make_unique<PcmanfmBackend>(runner, PcmanfmBackend::Flavour::Lxde);
    case Backend::Lxqt:
        return std::make_unique<PcmanfmBackend>(runner, PcmanfmBackend::Flavour::Lxqt, userConfigHome());
    case Backend::Sway:
        return std::make_unique<SwayBackend>(runner, probe.swaySocket(), compositorUser(probe.swaySocket()));
    case Backend::Swaybg:
        return std::make_unique<SwaybgBackend>(runner, dataFolder / "swaybg.pid", compositorUser(waylandSocket()));
    case Backend::X11:
        return std::make_unique<X11RootBackend>();
    default:
        return std::make_unique<UnsupportedBackend>();
    }
}

} // namespace

// The store is created before the backend because the Swaybg backend needs the store's folder for
// its pid file. The probe lives only during detection and backend creation; the runner lives on in
// the backend.
std::unique_ptr<DesktopWallpaperInstaller> createWallpaperInstaller()
{
    const auto runner = std::make_shared<SystemProcessRunner>();
    SystemDesktopProbe probe(runner);
    const Backend kind = detectBackend(processEnvironment, probe);
    auto store = std::make_unique<WallpaperStore>(programDataFolder());
    auto backend = makeBackend(kind, runner, probe, store->folder());
    return std::make_unique<DesktopWallpaperInstaller>(std::move(backend), std::move(store));
}

#endif

} // namespace kelvanor
