// Kelvanor: changes the desktop wallpaper on a schedule.
//
// Until the settings window and the tray icon exist, the program runs without a
// window: it reads the user's settings, builds the catalogue and changes the
// wallpaper on the schedule; SIGTERM or the end of the session ends it in order.

#include "DesktopWallpaperInstaller.h"
#include "ErrorReport.h"
#include "QtServices.h"
#include "ScreenInfo.h"
#include "SystemInfo.h"
#include "TerminationSignals.h"
#include "WallpaperEngine.h"

#include <QApplication>
#include <cstdio>

namespace {

using namespace kelvanor;

// The controls the engine fills, kept as plain state while there is no window.
class WindowlessControls : public SettingsControls {
public:
    explicit WindowlessControls(WallpaperEngine*& engine) : engine_(engine) {}
    void setBildPathText(const std::string&) override {}
    void setIntervalPosition(std::int16_t) override {}
    void setIntervalMinimum(int) override {}
    void setProtokollChecked(bool) override {}
    void setBildZufallChecked(bool) override {}
    void setDualMonitorChecked(bool checked) override
    {
        if (checked != dualMonitor_)
            engine_->DualMonitorClick(dualMonitor_ = checked);
    }
    void setInclusiveChecked(bool checked) override
    {
        if (checked == inclusive_)
            return;
        inclusive_ = checked;
        engine_->InclusiveClick();
    }
    bool isInclusiveChecked() const override { return inclusive_; }
    void setEndungText(const std::string&) override {}
    void setAnzahlText(const QString&) override {}
    void closePreview() override {}
    void selectListItem(int) override {}
    void showInstallProblem(const QString& message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }

private:
    WallpaperEngine*& engine_;
    bool dualMonitor_ = false;
    bool inclusive_ = false;
};

class PrimaryScreen : public Screen {
public:
    QSize size() const override { return primaryScreenSize(); }
};

class SystemBeeper : public Beeper {
public:
    void beep() override { QApplication::beep(); }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals();

    WallpaperEngine* engine = nullptr;
    WindowlessControls controls(engine);
    QtChangeTimer timer([&engine] { runReported([&] { engine->TimerTimer(); }); });
    SystemClock clock;
    PrimaryScreen screen;
    SystemBeeper beeper;
    const std::unique_ptr<DesktopWallpaperInstaller> installer = createWallpaperInstaller();
    const InstallOutcome restored = installer->restoreLastWallpaper();
    if (!restored.problem.empty())
        controls.showInstallProblem(QString::fromStdString(restored.problem));

    WallpaperEngine wallpaperEngine(EngineServices{controls, timer, clock, screen, beeper, *installer},
                                    LocaleFormats::fromEnvironment());
    engine = &wallpaperEngine;
    runReported([&] {
        wallpaperEngine.FormCreate({currentUserName(), programFolder(), defaultPictureFolder()});
    });

    const int result = QApplication::exec();
    runReported([&] { wallpaperEngine.FormDestroy(); });
    return result;
}
