#pragma once
// The application state of the main window and the operations on it: settings,
// catalogue, choice and schedule, the wallpaper change and the start-stop log.
// It touches the window only through SettingsControls and never needs a display.

#include "AheadRender.h"
#include "Catalogue.h"
#include "DirectoryReader.h"
#include "EngineServices.h"
#include "LocaleFormats.h"
#include "WallpaperInstaller.h"

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace kelvanor {

class ProfileFile;

// What the OK button takes from the controls.
struct SettingsInput {
    std::string bildPath;
    std::int16_t intervalPosition = 0;
    bool protokoll = false;
    bool bildZufall = false;
    bool dualMonitor = false;
    bool inclusive = false;
    std::string endung;
    PictureFit anpassung = PictureFit::Stretch;
};

struct StartupInfo {
    std::string userName;
    std::string programFolder;
    std::string defaultBildPath; // used when the settings name no picture folder
    std::string formerFolder{};  // files missing in programFolder are read from here and copied at first write
    std::string helpPage{};      // Hilfe.html; empty: beside the settings file
    // The user's own folder: the next change's picture is rendered ahead into
    // it, and each change renders there before the picture folder gets a copy;
    // empty: nothing ahead, and the change renders into the picture folder.
    std::string aheadFolder{};
};

class WallpaperEngine {
public:
    WallpaperEngine(EngineServices services, LocaleFormats formats);

    // Start and end of the program (the window's creation and destruction).
    // FormCreate throws on the first error; the steps before it stay done.
    void FormCreate(const StartupInfo& startup);
    void FormDestroy();

    void LoadSettings(bool atStartup = false);
    void SaveSettings();
    void FillList();
    void NextPosition();
    void TimerTimer();
    void ChangeWallpaper();
    // The screens changed: the picture shown is rendered and installed again
    // for them, and the next one ahead too. Nothing before the first picture.
    void RedrawForLayout();
    void WriteLog(bool endEntry);

    // The OK button's steps that belong to the engine, in their order.
    void AcceptSettings(const SettingsInput& input);
    // Sets the controls from the fields (the Cancel button and LoadSettings).
    void FillControls();
    // Check box handlers: run whenever the box changes state.
    void DualMonitorClick(bool checked) { FDualMonitor = checked; }
    void InclusiveClick() { FillList(); }

    // "Bild wechseln": the next picture, now.
    void M_WechselClick();
    // A double click in the list on the given item (-1: none selected).
    void LVDblClick(int selectedIndex);

    // Until the next change's picture, rendered ahead in the background, is ready.
    void waitForRenderAhead() { ahead_.wait(); }

    static constexpr const char* kSettingsName = "Kelvanor.ini";
    std::string settingsPath() const { return FAppPath + kSettingsName; }
    std::string logName() const { return FUserName + "." + FEndung; }
    std::string logPath() const { return logPathWith(FEndung); }
    std::string logPathWith(const std::string& endung) const { return FAppPath + FUserName + "." + endung; }
    // The program's own wallpaper file, written into the picture folder itself.
    static constexpr std::string_view kWallpaperName = "kelvanor.bmp";
    std::string wallpaperPath() const { return pictureFolder().append(kWallpaperName); }
    std::string helpPath() const { return helpPage_.empty() ? FAppPath + "Hilfe.html" : helpPage_; }

    // The application state.
    std::string FAppPath;
    std::string FBildPath;
    std::int32_t FWechselzeit = 0;
    bool FProtokoll = false;
    bool FBildZufall = true;
    bool FInclusive = true;
    std::int32_t FPosition = 0;
    Catalogue FBildListe;
    bool FDualMonitor = false;
    PictureFit FAnpassung = PictureFit::Stretch; // how a picture is laid onto the screen
    std::int32_t FScreenHeight = 0;
    std::int32_t FScreenWidth = 0;
    QDateTime FStartZeit;
    std::string FEndung = "txt";
    QDate FLWechsel;
    std::string FUserName;

private:
    std::string pictureFolder() const;
    void checkPosition();
    void ScanFolder(const std::string& folder);
    bool mayScan(const DirectoryReader& folder, const DirectoryReader* parent);
    void scanOpenFolder(DirectoryReader& reader, const std::string& folder, std::size_t depth);
    std::int32_t positionAfter(std::int32_t old);
    RenderJob jobFor(const std::string& picture) const;
    RenderJob jobFor(const std::string& picture, QSize target) const;
    void renderAhead();
    // A picture that cannot be loaded is passed over with a beep, or is an error.
    void showCurrentPicture(bool passOverFailures);
    void renderCurrentPicture(bool passOverFailures);
    std::vector<Monitor> severalMonitors() const; // empty: one picture for the screen
    std::vector<MonitorPicture> renderForEachMonitor(const std::vector<Monitor>& monitors) const;
    void renderWithRetry(int width, int height);
    // False when the picture cannot be loaded.
    bool renderPicture(const std::string& picture, const std::string& outPath, int width, int height) const;
    std::string renderedPath() const;
    void publishWallpaper();
    void installWallpaper(const std::vector<MonitorPicture>& pictures);
    void renameLog(const std::string& newEndung);
    QDateTime nowInWholeSeconds() const;
    // A file of FAppPath, to read or ready to be written (see FilePlaces).
    std::string readablePath(const std::string& name) const;
    std::string writablePath(const std::string& name) const;

    EngineServices services_;
    LocaleFormats formats_;
    std::string defaultBildPath_;
    std::string formerFolder_;
    std::string helpPage_;
    std::mt19937 random_;
    std::string startEntry_;           // this run's start entry as written
    std::set<std::string> reportedProblems_;
    bool othersWallpaperExplained_ = false; // why the picture folder's file cannot be replaced, once per run
    bool pictureShown_ = false; // by this run, or by an earlier one whose file is still there
    AheadRender ahead_;
    std::optional<AheadChoice> aheadChoice_; // the next position, drawn ahead

    // Scan state, reused across rebuilds so that a scan allocates little.
    struct ScanLevel {
        std::string names;                  // the folder's entry names, back to back
        std::vector<std::uint32_t> starts;  // start of each name in names
        std::vector<EntryKind> kinds;
        std::vector<std::uint32_t> order;   // entry indexes sorted by name
    };
    std::vector<ScanLevel> scanLevels_;
    std::unordered_set<FolderIdentity> scanVisited_; // the folders of this rebuild
    bool scanInclusive_ = false;
};

} // namespace kelvanor
