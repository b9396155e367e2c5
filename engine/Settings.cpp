// The user's section of the settings file, and the settings window's OK and
// Cancel steps that belong to the engine.

#include "WallpaperEngine.h"

#include "Error.h"
#include "PathText.h"
#include "ProfileFile.h"

#include <QString>

namespace kelvanor {

namespace {
constexpr std::int64_t kFirstTickMs = 3000;
}

void WallpaperEngine::LoadSettings(bool atStartup)
{
    services_.timer.setEnabled(false);

    const ProfileFile ini(readablePath(kSettingsName));
    const std::string& s = FUserName;
    FBildPath = nativeSeparators(ini.readString(s, "Bilderverzeichnis", defaultBildPath_));
    FWechselzeit = ini.readInteger(s, "Wechselzeit", 0);
    FPosition = ini.readInteger(s, "Position", 0);
    FProtokoll = ini.readBool(s, "Protokoll", false);
    FBildZufall = ini.readBool(s, "BildZufall", false);
    FDualMonitor = ini.readBool(s, "Dualmonitor", false);
    FInclusive = ini.readBool(s, "Inclusive", true);
    FEndung = ini.readString(s, "Erweiterung", "xls");
    FAnpassung = pictureFit(ini.readInteger(s, "Anpassung", 0));
    const std::string lWechsel =
        ini.readString(s, "LWechsel", formats_.formatDate(services_.clock.now().date()));
    const std::optional<QDate> date = formats_.parseDate(lWechsel);
    if (!date)
        throw invalidDateError(lWechsel);
    FLWechsel = *date;

    FillControls();

    if (FWechselzeit > 0) {
        services_.timer.setInterval(kFirstTickMs);
        services_.timer.setEnabled(true);
    }
    if (!atStartup)
        checkPosition();
}

void WallpaperEngine::SaveSettings()
{
    ProfileFile ini(writablePath(kSettingsName));
    const std::string& s = FUserName;
    ini.writeString(s, "Bilderverzeichnis", FBildPath);
    ini.writeInteger(s, "Wechselzeit", FWechselzeit);
    ini.writeInteger(s, "Position", FPosition);
    ini.writeBool(s, "Protokoll", FProtokoll);
    ini.writeBool(s, "BildZufall", FBildZufall);
    ini.writeBool(s, "Dualmonitor", FDualMonitor);
    ini.writeBool(s, "Inclusive", FInclusive);
    ini.writeString(s, "Erweiterung", FEndung);
    ini.writeInteger(s, "Anpassung", int(FAnpassung));
    ini.writeString(s, "LWechsel", formats_.formatDate(FLWechsel));
}

void WallpaperEngine::FillControls()
{
    SettingsControls& c = services_.controls;
    c.setBildPathText(FBildPath);
    // The up-down holds a 16-bit position.
    c.setIntervalPosition(static_cast<std::int16_t>(FWechselzeit));
    c.setProtokollChecked(FProtokoll);
    c.setBildZufallChecked(FBildZufall);
    c.setDualMonitorChecked(FDualMonitor);
    c.setInclusiveChecked(FInclusive);
    c.setEndungText(FEndung);
    c.setAnpassung(FAnpassung);
}

void WallpaperEngine::AcceptSettings(const SettingsInput& input)
{
    FBildPath = nativeSeparators(input.bildPath);
    FWechselzeit = input.intervalPosition;
    if (input.protokoll != FProtokoll)
        WriteLog(FProtokoll); // switched off: the end entry; switched on: a start entry
    FProtokoll = input.protokoll;
    FBildZufall = input.bildZufall;
    FDualMonitor = input.dualMonitor;
    FInclusive = input.inclusive;
    FAnpassung = input.anpassung;
    // The file takes the extension the way FEndung will hold it (lower case),
    // since Linux tells names apart by case: so the log moves whenever its path
    // changes, also when only the case of a hand-written extension does.
    const std::string endung = QString::fromStdString(input.endung).toLower().toStdString();
    if (logPathWith(endung) != logPath())
        renameLog(endung);
    FEndung = endung;
    SaveSettings();
    LoadSettings();
    renderAhead();
}

void WallpaperEngine::checkPosition()
{
    if (FPosition < 0 || FPosition >= FBildListe.count())
        FPosition = 0;
}

} // namespace kelvanor
