// Start and end of the program.

#include "WallpaperEngine.h"

#include "FilePlaces.h"
#include "PathText.h"

#include <exception>
#include <filesystem>

namespace kelvanor {

WallpaperEngine::WallpaperEngine(EngineServices services, LocaleFormats formats)
    : services_(services), formats_(std::move(formats))
{
}

void WallpaperEngine::FormCreate(const StartupInfo& startup)
{
    FUserName = startup.userName;
    FAppPath = withFinalSeparator(startup.programFolder);
    defaultBildPath_ = startup.defaultBildPath;
    formerFolder_ = startup.formerFolder;
    helpPage_ = startup.helpPage;
    FProtokoll = false;
    FBildZufall = true;
    FDualMonitor = false;
    FInclusive = true;
    FEndung = "txt";
    // A stored date that cannot be read keeps this one, so that the next save
    // writes a valid date again instead of an empty one.
    FLWechsel = services_.clock.now().date();

    LoadSettings(true);
    // A start entry that cannot be written is reported once the start is
    // complete: the rest of the run must not lack the screen size or the list.
    std::exception_ptr logError;
    if (FProtokoll) {
        try {
            WriteLog(false);
        } catch (const std::exception&) {
            logError = std::current_exception();
        }
    }
    random_.seed(static_cast<std::mt19937::result_type>(services_.clock.now().time().msecsSinceStartOfDay()));
    const QSize screen = services_.screen.size();
    FScreenWidth = screen.width();
    FScreenHeight = screen.height();
    services_.controls.setIntervalMinimum(0);
    FillList();
    checkPosition();
    ahead_.setFolder(startup.aheadFolder);
    std::error_code ignored;
    pictureShown_ = std::filesystem::exists(renderedPath(), ignored);
    aheadChoice_ = ahead_.storedChoice();
    renderAhead();
    if (logError)
        std::rethrow_exception(logError);
}

std::string WallpaperEngine::readablePath(const std::string& name) const
{
    return pathForReading(FAppPath, formerFolder_, name);
}

std::string WallpaperEngine::writablePath(const std::string& name) const
{
    return pathForWriting(FAppPath, formerFolder_, name);
}

void WallpaperEngine::FormDestroy()
{
    ahead_.stop();
    if (FProtokoll)
        WriteLog(true);
}

} // namespace kelvanor
