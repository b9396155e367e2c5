// Times, in one process and alternating, the two things a user waits for with
// a large catalogue: rebuilding the catalogue (the scan) and showing the
// settings window on it (list, selection of the current picture, scrolling,
// first paint). Run by bench/window.sh.

#include "TA_Main.h"
#include "WallpaperInstaller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using namespace kelvanor;

struct NoInstaller : WallpaperInstaller {
    InstallOutcome install(const std::string&, const std::string&) override { return {}; }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Step>
double milliseconds(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvanor-window-bench FOLDER/ [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    QTemporaryDir programFolder;
    const std::string app_ = programFolder.path().toStdString() + "/";
    {
        std::ofstream ini(app_ + "Kelvanor.ini", std::ios::binary);
        ini << "[bench]\r\nBilderverzeichnis=" << argv[1] << "\r\nInclusive=1\r\nPosition=50000\r\n";
    }
    NoInstaller installer;
    TA_Main window(installer, {"bench", app_, argv[1]});
    const int pictures = window.engine().FBildListe.count();
    auto* abbruch = window.findChild<QPushButton*>(QStringLiteral("Abbruch"));

    auto showOnce = [&] {
        window.engine().FPosition = pictures / 2;
        const double ms = milliseconds([&] {
            window.showSettings();
            window.repaint();
        });
        abbruch->click();
        QCoreApplication::processEvents();
        return ms;
    };
    // The first showing also lays out the window and loads what it draws with.
    const double first = showOnce();
    std::vector<double> scans, shows;
    for (int i = 0; i < runs; ++i) {
        scans.push_back(milliseconds([&] { window.engine().FillList(); }));
        shows.push_back(showOnce());
    }
    const double scan = median(scans), show = median(shows);
    std::printf("pictures: %d\n", pictures);
    std::printf("scan median: %.1f ms (%d runs)\n", scan, runs);
    std::printf("first show: %.1f ms\n", first);
    std::printf("show median: %.1f ms (%d runs)\n", show, runs);
    std::printf("show ratio vs scan: %.3f\n", show / scan);
    return 0;
}
