// Installs one BMP file on the running desktop, as the program would, and says
// what happened. For the opt-in runs on real desktops (real-desktops.sh).

#include "DesktopWallpaperInstaller.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s picture.bmp\n", argv[0]);
        return 2;
    }
    const kelvanor::InstallOutcome outcome = kelvanor::createWallpaperInstaller()->install(argv[1], argv[1]);
    std::printf("desktop=%s installed=%d persists=%d problem=%s\n", outcome.desktop.c_str(), outcome.installed,
                outcome.persists, outcome.problem.c_str());
    return outcome.installed ? 0 : 1;
}
