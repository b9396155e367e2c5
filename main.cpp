// Kelvanor: changes the desktop wallpaper on a schedule. The program lives
// hidden; its settings window is shown on demand.

#include "DesktopWallpaperInstaller.h"
#include "SystemInfo.h"
#include "TA_Main.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace kelvanor;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals();

    const std::unique_ptr<DesktopWallpaperInstaller> installer = createWallpaperInstaller();
    const InstallOutcome restored = installer->restoreLastWallpaper();

    // Created hidden; it stays hidden until the user asks for it.
    TA_Main A_Main(*installer, {currentUserName(), programFolder(), defaultPictureFolder()});
    if (!restored.problem.empty())
        A_Main.showInstallProblem(QString::fromStdString(restored.problem));

    const int result = QApplication::exec();
    A_Main.FormDestroy();
    return result;
}
