// Builds the catalogue of one folder, as the program does at start-up, and
// prints the number of pictures. Timed from outside by bench/scan.sh.

#include "WallpaperEngine.h"
#include "WallpaperInstaller.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

using namespace kelvanor;

// Only the catalogue matters here: every other service does nothing.
struct Quiet : SettingsControls, ChangeTimer, Clock, Screen, Beeper, WallpaperInstaller {
    // The settings-control setters discard every value, so the scan's writes to the window cost
    // nothing.
    void setBildPathText(const std::string&) override {}
    void setIntervalPosition(std::int16_t) override {}
    void setIntervalMinimum(int) override {}
    void setProtokollChecked(bool) override {}
    void setBildZufallChecked(bool) override {}
    void setDualMonitorChecked(bool) override {}
    void setInclusiveChecked(bool) override {}
    // The inclusive option always reads as checked, whatever was passed to setInclusiveChecked.
    bool isInclusiveChecked() const override { return true; }
    void setEndungText(const std::string&) override {}
    void setAnpassung(PictureFit) override {}
    void setAnzahlText(const QString&) override {}
    void closePreview() override {}
    void selectListItem(int) override {}
    void showInstallProblem(const QString&) override {}
    void setEnabled(bool) override {}
    // The change timer always reads as stopped, and its interval as zero.
    bool isEnabled() const override { return false; }
    void setInterval(std::int64_t) override {}
    std::int64_t interval() const override { return 0; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // The screen size is fixed at 1920 x 1080, whatever the real display is.
    QSize size() const override { return {1920, 1080}; }
    void beep() override {}
    InstallOutcome install(const std::string&, const std::string&) override { return {}; }
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvanor-scan-bench FOLDER/\n");
        return 2;
    }
    Quiet quiet;
    // The one Quiet object fills all six service slots, so it must outlive the engine; it does,
    // since both live until main returns.
    WallpaperEngine engine(EngineServices{quiet, quiet, quiet, quiet, quiet, quiet}, LocaleFormats::german());
    engine.FBildPath = argv[1];
    // The folder must be set before FillList, which builds the catalogue from it.
    engine.FillList();
    std::printf("%d\n", engine.FBildListe.count());
    return 0;
}
