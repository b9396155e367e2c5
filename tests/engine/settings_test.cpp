// Loading and saving the user's settings, and the OK button's engine steps.

#include "EngineFixture.h"

#include "Error.h"

#include <filesystem>
#include <sys/stat.h>

namespace kelvanor::test {
namespace {

using Settings = EngineTest;

TEST_F(Settings, MissingFileGivesDefaultsAndCreatesNothing)
{
    // With no settings file, the defaults are used, the picture folder is the one passed at start,
    // and no file is created.
    start();
    EXPECT_EQ(engine->FBildPath, picturePath());
    EXPECT_EQ(engine->FWechselzeit, 0);
    EXPECT_EQ(engine->FPosition, 0);
    EXPECT_FALSE(engine->FProtokoll);
    EXPECT_FALSE(engine->FBildZufall);
    EXPECT_FALSE(engine->FDualMonitor);
    EXPECT_TRUE(engine->FInclusive);
    EXPECT_EQ(engine->FEndung, "xls");
    EXPECT_EQ(engine->FLWechsel, QDate(2024, 12, 14));
    EXPECT_FALSE(timer.enabled);
    EXPECT_FALSE(fileExists(iniPath()));
    // The controls show the fields.
    EXPECT_EQ(controls.bildPath, picturePath());
    EXPECT_EQ(controls.endung, "xls");
    EXPECT_TRUE(controls.inclusive);
    EXPECT_EQ(controls.intervalMinimum, 0);
}

TEST_F(Settings, ReadsEveryKeyOfTheUsersSection)
{
    addPicture("a.jpg");
    // Section and key names match without regard to case, and spaces around = are trimmed.
    writeIni("[andere]\r\nWechselzeit=7\r\n[BENUTZER]\r\n"
             "bilderverzeichnis=" + picturePath() + "\r\n"
             "Wechselzeit = 0x1E\r\nPosition=  -0\r\nProtokoll=yes\r\nBildZufall=2\r\n"
             "Dualmonitor=$1\r\nInclusive=0\r\nErweiterung=XLS\r\nLWechsel=01.02.2023\r\nAnpassung=2\r\n");
    start();
    // 0x1E is read as 30. "  -0" gives 0, "yes" is not an integer and falls back to the default,
    // and 2 and $1 both count as on.
    EXPECT_EQ(engine->FWechselzeit, 30);
    EXPECT_EQ(engine->FAnpassung, PictureFit::Fit);
    EXPECT_EQ(controls.anpassung, PictureFit::Fit);
    EXPECT_FALSE(engine->FProtokoll) << "no integer: the default";
    EXPECT_TRUE(engine->FBildZufall);
    EXPECT_TRUE(engine->FDualMonitor);
    EXPECT_FALSE(engine->FInclusive);
    // The extension is kept as written, so the load does not change its case.
    EXPECT_EQ(engine->FEndung, "XLS") << "only the settings window lowers the extension";
    EXPECT_EQ(engine->FLWechsel, QDate(2023, 2, 1));
    EXPECT_EQ(controls.intervalPosition, 30);
    EXPECT_TRUE(timer.enabled);
    // A nonzero code arms the first tick at 3000 ms.
    EXPECT_EQ(timer.intervalMs, 3000);
}

TEST_F(Settings, EmptyValueIsEmptyTextNotTheDefault)
{
    writeIni("[benutzer]\r\nErweiterung=\r\nWechselzeit=\r\n");
    start();
    // An empty value gives empty text rather than the default extension, and an empty number gives
    // 0.
    EXPECT_EQ(engine->FEndung, "");
    EXPECT_EQ(engine->FWechselzeit, 0);
}

TEST_F(Settings, InvalidDateStopsLoadingAtThatKey)
{
    writeIni("[benutzer]\r\nWechselzeit=10\r\nErweiterung=log\r\nLWechsel=2024-12-14\r\n");
    try {
        start();
        FAIL() << "no error";
    } catch (const Error& e) {
        // The bad date throws with its own text quoted in the message.
        EXPECT_STREQ(e.what(), "'2024-12-14' ist kein gültiges Datum");
    }
    // The keys before it are read, the controls are not filled, the timer stays off.
    EXPECT_EQ(engine->FWechselzeit, 10);
    EXPECT_EQ(engine->FEndung, "log");
    // The controls are filled only after all keys load, so they stay empty.
    EXPECT_EQ(controls.endung, "");
    EXPECT_FALSE(timer.enabled);

    // The date keeps today's, so the next OK writes a valid date and loads again.
    EXPECT_EQ(engine->FLWechsel, QDate(2024, 12, 14));
    // Because FLWechsel kept today's date, this OK writes a valid date, reloads without error and
    // arms the timer.
    engine->AcceptSettings({picturePath(), 10, false, false, false, true, "log"});
    EXPECT_NE(readFile(iniPath()).find("LWechsel=14.12.2024\r\n"), std::string::npos);
    EXPECT_TRUE(timer.enabled);
}

TEST_F(Settings, SaveWritesTenKeysAndKeepsOtherSections)
{
    const std::string other = "; Kommentar\r\n[andere]\r\nBilderverzeichnis=/x/\r\nPosition=4\r\n\r\n";
    writeIni(other);
    start();
    engine->FBildPath = "/bilder/";
    engine->FWechselzeit = 30;
    engine->FPosition = 12;
    engine->FProtokoll = true;
    engine->SaveSettings();
    // Existing text, the comment included, is kept byte for byte, and the ten keys follow in a
    // fixed order in a new section.
    EXPECT_EQ(readFile(iniPath()), other
                                       + "[benutzer]\r\nBilderverzeichnis=/bilder/\r\nWechselzeit=30\r\nPosition=12\r\n"
                                         "Protokoll=1\r\nBildZufall=0\r\nDualmonitor=0\r\nInclusive=1\r\n"
                                         "Erweiterung=xls\r\nAnpassung=0\r\nLWechsel=14.12.2024\r\n");
}

// The fit goes through OK into the file and back; values it does not know stretch.
TEST_F(Settings, FitRoundTripsAndUnknownValuesStretch)
{
    start();
    for (const PictureFit fit : {PictureFit::Fill, PictureFit::Fit, PictureFit::Stretch}) {
        SettingsInput input{picturePath(), 0, false, false, false, true, "xls"};
        input.anpassung = fit;
        engine->AcceptSettings(input);
        // The fit is stored as its integer value and read back into both the engine and the
        // controls.
        EXPECT_NE(readFile(iniPath()).find("Anpassung=" + std::to_string(int(fit)) + "\r\n"), std::string::npos);
        EXPECT_EQ(engine->FAnpassung, fit);
        EXPECT_EQ(controls.anpassung, fit);
    }
    // Out-of-range numbers and text that is not a number all load as Stretch.
    for (const char* unknown : {"3", "-1", "Füllen"}) {
        writeIni(std::string("[benutzer]\r\nAnpassung=") + unknown + "\r\n");
        engine->LoadSettings();
        EXPECT_EQ(engine->FAnpassung, PictureFit::Stretch) << unknown;
    }
}

TEST_F(Settings, AcceptStoresReadsBackAndRearmsTimer)
{
    addPicture("a.jpg");
    addPicture("b.jpg");
    start();
    engine->FPosition = 1;
    SettingsInput input{picturePath(), 6, false, true, true, true, "TXT"};
    engine->AcceptSettings(input);
    // OK lowers the extension's case before storing it, so TXT becomes txt in memory and in the
    // file.
    EXPECT_EQ(engine->FEndung, "txt");
    EXPECT_EQ(engine->FWechselzeit, 6);
    EXPECT_TRUE(engine->FBildZufall);
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(timer.intervalMs, 3000);
    // With two pictures, position 1 is valid and survives the reload.
    EXPECT_EQ(engine->FPosition, 1);
    EXPECT_NE(readFile(iniPath()).find("Erweiterung=txt\r\n"), std::string::npos);
}

TEST_F(Settings, AcceptTakesTheUpDownPositionAsSixteenBits)
{
    start();
    // The up-down value arrives as 16 bits, so -1 stays -1, and a negative code does not arm the
    // timer.
    engine->AcceptSettings({picturePath(), static_cast<std::int16_t>(-1), false, false, false, true, "xls"});
    EXPECT_EQ(engine->FWechselzeit, -1);
    EXPECT_FALSE(timer.enabled);
}

TEST_F(Settings, PositionCheckAfterOk)
{
    addPicture("a.jpg");
    start();
    writeIni("[benutzer]\r\nPosition=7\r\n");
    engine->LoadSettings();
    // Position 7 is past the single picture, so loading resets it to 0.
    EXPECT_EQ(engine->FPosition, 0);
}

TEST_F(Settings, WriteRefusedStopsAtThatKey)
{
    start();
    // A settings "file" that is a folder cannot be replaced, even by root.
    std::filesystem::create_directory(iniPath());
    try {
        engine->SaveSettings();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "nach " + shownPath(iniPath()) + " kann nicht geschrieben werden");
    }
    EXPECT_TRUE(std::filesystem::is_directory(iniPath()));
}

TEST_F(Settings, TwoUsersKeepTheirOwnSections)
{
    start();
    engine->FWechselzeit = 8;
    engine->SaveSettings();

    FakeControls otherControls;
    // A second engine for another user shares the same settings file and services but has its own
    // controls.
    WallpaperEngine other(EngineServices{otherControls, timer, clock, screen, beeper, installer}, LocaleFormats::german());
    otherControls.engine = &other;
    other.FormCreate({"zweiter", appPath(), picturePath()});
    other.FWechselzeit = 20;
    other.SaveSettings();
    engine->FPosition = 0;
    // Saving again after the other user's save must keep the zweiter section, so each save
    // rewrites only its own section.
    engine->SaveSettings();

    engine->LoadSettings();
    other.LoadSettings();
    EXPECT_EQ(engine->FWechselzeit, 8);
    EXPECT_EQ(other.FWechselzeit, 20);
}

} // namespace
} // namespace kelvanor::test
