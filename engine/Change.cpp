// One wallpaper change: render the current picture for the screen into the
// user's own file, put that into the picture folder as the wallpaper file,
// install it, remember the position, select it in the list.

#include "WallpaperEngine.h"

#include "BackgroundWork.h"
#include "Error.h"
#include "image/PictureKinds.h"
#include "ProfileFile.h"
#include "WallpaperInstaller.h"
#include "WholeFile.h"
#include "image/Render.h"

#include <QString>
#include <filesystem>
#include <vector>

namespace kelvanor {

void WallpaperEngine::ChangeWallpaper()
{
    if (FBildListe.isEmpty())
        return;
    if (FPosition < 0 || FPosition >= FBildListe.count())
        throw listIndexError(FPosition);

    showCurrentPicture(true);
    pictureShown_ = true;

    ProfileFile ini(writablePath(kSettingsName));
    ini.writeInteger(FUserName, "Position", FPosition);
    ini.writeString(FUserName, "LWechsel", formats_.formatDate(FLWechsel));

    services_.controls.selectListItem(FPosition);
    renderAhead();
}

void WallpaperEngine::RedrawForLayout()
{
    if (!pictureShown_ || FPosition < 0 || FPosition >= FBildListe.count())
        return;
    // The same picture for the new screens: nothing the user chose moves.
    showCurrentPicture(false);
    renderAhead();
}

void WallpaperEngine::showCurrentPicture(bool passOverFailures)
{
    const std::vector<Monitor> monitors = severalMonitors();
    renderCurrentPicture(passOverFailures);
    const std::vector<MonitorPicture> pictures = renderForEachMonitor(monitors);
    publishWallpaper();
    installWallpaper(pictures);
}

std::vector<Monitor> WallpaperEngine::severalMonitors() const
{
    // Their pictures live in the user's own folder; without one, one picture as ever.
    std::vector<Monitor> monitors = ahead_.enabled() && services_.installer.takesSeveralMonitors()
                                        ? services_.screen.monitors()
                                        : std::vector<Monitor>{};
    if (monitors.size() < 2)
        monitors.clear();
    return monitors;
}

// The primary monitor has the picture rendered for the screen; each other
// gets one of its own size beside it.
std::vector<MonitorPicture> WallpaperEngine::renderForEachMonitor(const std::vector<Monitor>& monitors) const
{
    std::vector<MonitorPicture> pictures;
    const std::string picture(FBildListe.at(FPosition));
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].primary) {
            pictures.push_back({monitors[i], renderedPath()});
            continue;
        }
        const std::string path = ahead_.folder() + "monitor-" + std::to_string(i) + ".bmp";
        const RenderJob job = jobFor(picture, monitors[i].size);
        if (job.bmp)
            renderBmp(job.picture, path, job.width, job.height, job.stretch, {}, job.fit);
        else if (!renderPicture(job.picture, path, job.width, job.height))
            throw fileOpenError(job.picture);
        pictures.push_back({monitors[i], path});
    }
    return pictures;
}

RenderJob WallpaperEngine::jobFor(const std::string& picture) const
{
    // The screen as it is now: a size from start-up may no longer exist.
    return jobFor(picture, services_.screen.size());
}

RenderJob WallpaperEngine::jobFor(const std::string& picture, QSize target) const
{
    const bool bmp = pictureKind(picture) == PictureKind::Bmp;
    if (FDualMonitor)
        return {picture, target.width() / 2, target.height(), bmp ? Stretch::Plain : Stretch::Halftone, bmp,
                FAnpassung};
    return {picture, target.width(), target.height(), Stretch::Halftone, bmp, FAnpassung};
}

// The user's own file: another user who shares the picture folder may replace
// kelvanor.bmp there at any moment, but not this, which the desktop gets.
std::string WallpaperEngine::renderedPath() const
{
    return ahead_.enabled() ? ahead_.folder() + "wallpaper.bmp" : wallpaperPath();
}

void WallpaperEngine::renderCurrentPicture(bool passOverFailures)
{
    const RenderJob job = jobFor(std::string(FBildListe.at(FPosition)));
    if (ahead_.enabled()) {
        std::error_code ignored; // a folder that cannot be made fails the render, which says so
        std::filesystem::create_directories(ahead_.folder(), ignored);
    }
    if (ahead_.takeInto(job, renderedPath()))
        return;
    if (job.bmp)
        renderBmp(job.picture, renderedPath(), job.width, job.height, job.stretch, {}, job.fit);
    else if (passOverFailures)
        renderWithRetry(job.width, job.height);
    else if (!renderPicture(job.picture, renderedPath(), job.width, job.height))
        throw fileOpenError(job.picture);
}

bool WallpaperEngine::renderPicture(const std::string& picture, const std::string& outPath, int width,
                                    int height) const
{
    const std::unique_ptr<Picture> loaded = Picture::open(picture);
    if (!loaded)
        return false;
    // A second decoder only slows the render down when other work
    // wants every core; a single other task (often the display
    // server answering the click) still leaves it a gain.
    loaded->renderTo(outPath, width, height, {}, idleCores() > 0 ? Decoders::WhereTheyPay : Decoders::One,
                     FAnpassung);
    return true;
}

void WallpaperEngine::publishWallpaper()
{
    const std::string rendered = renderedPath();
    if (rendered == wallpaperPath() || placeWholeFile(rendered, wallpaperPath()))
        return;
    // Every change fails alike then: why, once per run.
    if (!othersWallpaperExplained_ && isAnotherUsersInStickyFolder(wallpaperPath())) {
        othersWallpaperExplained_ = true;
        throw othersFileError(wallpaperPath());
    }
    throw fileCreateError(wallpaperPath());
}

void WallpaperEngine::renderWithRetry(int width, int height)
{
    // A picture whose header cannot be read is passed over with a beep; each
    // entry is tried once at most, so a catalogue without a loadable picture
    // cannot hang the program.
    const int n = FBildListe.count();
    std::vector<bool> tried(static_cast<std::size_t>(n), false);
    int triedCount = 0;
    for (;;) {
        const std::string picture(FBildListe.at(FPosition));
        if (renderPicture(picture, renderedPath(), width, height))
            return;
        tried[static_cast<std::size_t>(FPosition)] = true;
        services_.beeper.beep();
        // Where the system lacks the kind's decoder, the user is told once what to install.
        if (const std::string note = missingDecoderNote(picture); !note.empty() && reportedProblems_.insert(note).second)
            services_.controls.showInstallProblem(QString::fromStdString(note));
        if (++triedCount == n)
            throw Error("Keines der Bilder im Bilderverzeichnis lässt sich laden; "
                        "das Hintergrundbild bleibt unverändert.");
        NextPosition();
        while (tried[static_cast<std::size_t>(FPosition)])
            FPosition = (FPosition + 1) % n;
    }
}

void WallpaperEngine::installWallpaper(const std::vector<MonitorPicture>& pictures)
{
    const InstallOutcome outcome = pictures.empty() ? services_.installer.install(wallpaperPath(), renderedPath())
                                                    : services_.installer.installEach(wallpaperPath(), pictures);
    if (outcome.problem.empty())
        return;
    // Once per run and reason (also the note that a desktop forgets the picture
    // at logout): a notification at every change would nag.
    if (reportedProblems_.insert(outcome.problem).second)
        services_.controls.showInstallProblem(QString::fromStdString(outcome.problem));
}

} // namespace kelvanor
