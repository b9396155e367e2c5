// One wallpaper change: render, write, install, remember, select.

#include "EngineFixture.h"

#include "Error.h"
#include "TestImages.h"
#include "TestProcesses.h"
#include "image/Render.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelvanor::test {
namespace {

constexpr Rgb kRed{200, 30, 40};
constexpr Rgb kBlue{20, 40, 210};

// Each change writes its result to kelvanor.bmp in the picture folder, and the helpers here build
// pictures and read back that one file.
class Change : public EngineTest {
protected:
    std::string wallpaper() const { return picturePath() + "kelvanor.bmp"; }
    void jpeg(const std::string& name, int w, int h, Rgb c = kRed) { writeSolidJpeg(picturePath() + name, w, h, c); }
    // Renders a one-colour JPEG, made outside the picture folder, into a bitmap of the same size,
    // so the catalogue finds only the bitmap and not its source.
    void bmp(const std::string& name, int w, int h, Rgb c = kBlue)
    {
        const std::string tmp = root_ + "/fixture.jpg";
        writeSolidJpeg(tmp, w, h, c);
        JpegPicture::open(tmp)->renderTo(picturePath() + name, w, h);
    }
    // Size and centre colour of the wallpaper file.
    std::tuple<int, int, Rgb> rendered() const
    {
        // The first read only fills in width and height, since the centre is unknown until then;
        // only the second read, at w / 2 and h / 2, is checked.
        int w = 0, h = 0;
        Rgb centre{};
        readBmp24Pixel(wallpaper(), 0, 0, w, h, centre);
        EXPECT_TRUE(readBmp24Pixel(wallpaper(), w / 2, h / 2, w, h, centre)) << "no 24-bit BMP";
        return {w, h, centre};
    }
    // The settings are rewritten before each start, so every case starts from BildZufall=0 and the
    // given Dualmonitor value alone.
    void startIn(bool dual)
    {
        writeIni(std::string("[benutzer]\r\nBildZufall=0\r\nDualmonitor=") + (dual ? "1" : "0") + "\r\n");
        start();
    }
};

// Colours are compared within 3 on each channel, not for equality; kRed and kBlue are still far
// apart on red and on blue.
void expectNear(Rgb actual, Rgb expected)
{
    EXPECT_NEAR(actual.r, expected.r, 3);
    EXPECT_NEAR(actual.g, expected.g, 3);
    EXPECT_NEAR(actual.b, expected.b, 3);
}

// Each case starts on a fresh picture folder holding one picture, so the change renders that
// picture whatever the stored position.
TEST_F(Change, RenderedSizeForEveryKindAndMode)
{
    struct Case {
        const char* name;
        bool isBmp;
        int w, h;
        bool dual;
        int expectedW, expectedH;
    } cases[] = {
        {"gross.jpg", false, 400, 300, false, 193, 108},
        {"gross.jpg", false, 400, 300, true, 96, 108}, // half the width the screen has now, rounded down
        {"hoch.JPEG", false, 64, 200, false, 193, 108},
        {"bild.bmp", true, 80, 60, true, 96, 108},
        {"bild.bmp", true, 80, 60, false, 193, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.dual ? " dual" : ""));
        std::filesystem::remove_all(picturePath());
        std::filesystem::create_directories(picturePath());
        c.isBmp ? bmp(c.name, c.w, c.h) : jpeg(c.name, c.w, c.h);
        // The screen at start-up is 205 × 100 but is 193 × 108 at the change, so the expected
        // sizes show the size is read at the change: 193 × 108 alone, and 193 / 2 = 96 wide in
        // dual mode.
        screen.current = {205, 100};
        startIn(c.dual);
        screen.current = {193, 108}; // the screen changed since start-up
        engine->ChangeWallpaper();
        auto [w, h, centre] = rendered();
        EXPECT_EQ(w, c.expectedW);
        EXPECT_EQ(h, c.expectedH);
        expectNear(centre, c.isBmp ? kBlue : kRed);
        EXPECT_EQ(installer.installed.back(), wallpaper());
    }
}

// Another user's rename over the shared path just after installing must not change what this
// user's own copy holds.
TEST_F(Change, TheDesktopGetsThisUsersPictureWhateverTheSharedFolderNamesMeanwhile)
{
    jpeg("a.jpg", 16, 16, kRed);
    writeIni("[benutzer]\r\nBildZufall=0\r\n");
    engine->FormCreate({"benutzer", appPath(), picturePath(), {}, {}, root_ + "/daten/"});
    std::string placed, taken;
    // The fake installer records the file it was given, then swaps the shared path for another
    // file, then reads the own copy; both reads must match and begin with the bitmap signature
    // "BM".
    installer.onInstall = [&](const std::string& path, const std::string& ownCopy) {
        placed = readFile(path);
        // Another user who shares the picture folder changes his wallpaper now.
        writeFile(root_ + "/his.bmp", "his picture");
        std::filesystem::rename(root_ + "/his.bmp", path);
        taken = readFile(ownCopy);
    };
    engine->ChangeWallpaper();
    EXPECT_EQ(installer.installed, std::vector<std::string>{wallpaper()});
    EXPECT_EQ(taken, placed) << "the picture folder got the same picture";
    EXPECT_TRUE(taken.starts_with("BM"));
}

#ifndef _WIN32 // sticky folders and other users are POSIX's
// A sticky folder (01777) lets only a file's owner replace it, so anna cannot overwrite bernd's
// kelvanor.bmp there.
TEST_F(Change, AnotherUsersWallpaperFileInAStickyFolderIsExplainedOncePerRun)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the files of two users";
    constexpr uid_t anna = 4711, bernd = 4712;
    jpeg("a.jpg", 16, 16, kRed);
    writeIni("[benutzer]\r\nBildZufall=0\r\n");
    writeFile(wallpaper(), "his");
    // The wallpaper file belongs to bernd, and the app and data folders are given to anna so that
    // only the wallpaper write is refused.
    ASSERT_EQ(::chown(wallpaper().c_str(), bernd, bernd), 0);
    ::chmod(root_.c_str(), 0755);
    ::chmod(picturePath().c_str(), 01777);
    std::filesystem::create_directories(root_ + "/daten");
    test::giveTree(appPath(), anna);
    test::giveTree(root_ + "/daten", anna);

    const std::string refused = "Datei " + shownPath(wallpaper()) + " kann nicht erstellt werden";
    EXPECT_TRUE(test::asUser(anna, {anna}, [&] {
        engine->FormCreate({"benutzer", appPath(), picturePath(), {}, {}, root_ + "/daten/"});
        std::vector<std::string> errors;
        for (int change = 0; change < 3; ++change) {
            try {
                engine->ChangeWallpaper();
            } catch (const Error& e) {
                errors.emplace_back(e.what());
            }
        }
        // Of three changes, only the first error carries the reason; the next two give just the
        // short message, and bernd's file keeps its content.
        const std::string why =
            ": Sie gehört einem anderen Benutzer, und in diesem Ordner darf nur ihr Eigentümer sie ersetzen.";
        const std::vector<std::string> expected = {refused + why, refused, refused};
        if (errors == expected)
            return true;
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }));
    EXPECT_EQ(readFile(wallpaper()), "his");
}
#endif

// Position 1 is b.jpg, the blue one; the stored day shows the day.month.year form LWechsel is
// written in.
TEST_F(Change, StoresPositionAndDaySelectsAndLeavesTheWallpaperOutOfTheCatalogue)
{
    jpeg("a.jpg", 16, 16);
    jpeg("b.jpg", 16, 16, kBlue);
    startIn(false);
    engine->FPosition = 1;
    engine->FLWechsel = QDate(2024, 11, 30);
    engine->ChangeWallpaper();
    const std::string ini = readFile(iniPath());
    EXPECT_NE(ini.find("Position=1\r\n"), std::string::npos);
    EXPECT_NE(ini.find("LWechsel=30.11.2024\r\n"), std::string::npos);
    EXPECT_EQ(controls.selections, std::vector<int>{1});
    expectNear(std::get<2>(rendered()), kBlue);

    // The wallpaper file written into the picture folder is no picture of the user's.
    engine->FillList();
    ASSERT_EQ(captions(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    // In dual mode a double-click renders position 1 at width 960, half the width of the
    // single-screen render.
    engine->FDualMonitor = true;
    engine->LVDblClick(1);
    auto [w, h, centre] = rendered();
    EXPECT_EQ(w, 960);
    expectNear(centre, kBlue);
}

// Starting at 0, eight beeps and position 8 mean the eight entries before i.jpg in catalogue order
// are passed over one by one, and the red i.jpg is the wallpaper.
TEST_F(Change, PicturesThatCannotBeReadArePassedOverWithABeep)
{
    const char* damaged[] = {"a.jpg", "c.png", "d.webp", "e.avif", "f.heic", "g.HEIF", "h.jxl"};
    for (const char* name : damaged)
        writeFile(picturePath() + name, "kein Bild");
    bmp("b.bmp", 8, 8);
    jpeg("i.jpg", 8, 8);
    startIn(false);
    engine->FPosition = 0;
    engine->ChangeWallpaper();
    EXPECT_EQ(beeper.beeps, 8);
    EXPECT_EQ(engine->FPosition, 8);
    EXPECT_NE(readFile(iniPath()).find("Position=8\r\n"), std::string::npos);
    expectNear(std::get<2>(rendered()), kRed);
}

// Each case starts with an empty picture folder and no settings file; a failing change must then
// leave nothing behind: no install, no selection, no settings file and no wallpaper file.
TEST_F(Change, FailuresWriteAndInstallNothing)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::string p = picturePath();
    const Case cases[] = {
        {"no loadable JPEG", [this] { writeFile(picturePath() + "a.jpg", "kein JPEG"); },
         "Keines der Bilder im Bilderverzeichnis lässt sich laden; das Hintergrundbild bleibt unverändert."},
        {"damaged JPEG data",
         [this] {
             // Cutting a valid noisy JPEG to half its bytes makes the library itself fail, so only
             // the "JPEG-Fehlernr. " prefix of its message is checked.
             writeNoiseJpeg(picturePath() + "a.jpg", 64, 64);
             std::string bytes = readFile(picturePath() + "a.jpg");
             writeFile(picturePath() + "a.jpg", bytes.substr(0, bytes.size() / 2));
         },
         ""},
        {"invalid BMP", [this] { writeFile(picturePath() + "a.bmp", "BM kaputt"); }, "Bitmap ist ungültig"},
        {"no screen size",
         [this] {
             jpeg("a.jpg", 8, 8);
             screen.current = {0, 0};
         },
         "Die Bildgröße 0 × 0 ist ungültig"},
        {"wallpaper cannot be written",
         [this] {
             jpeg("a.jpg", 8, 8);
             // A folder at the wallpaper's path makes the file impossible to create.
             std::filesystem::create_directory(wallpaper());
         },
         "Datei " + shownPath(p + "kelvanor.bmp") + " kann nicht erstellt werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(picturePath());
        std::filesystem::create_directories(picturePath());
        std::filesystem::remove(iniPath());
        installer.installed.clear();
        controls.selections.clear();
        screen.current = {1920, 1080};
        c.arrange();
        start();
        try {
            engine->ChangeWallpaper();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            if (c.message.empty())
                EXPECT_EQ(std::string(e.what()).rfind("JPEG-Fehlernr. ", 0), 0u) << e.what();
            else
                EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_TRUE(installer.installed.empty());
        EXPECT_TRUE(controls.selections.empty());
        EXPECT_FALSE(fileExists(iniPath()));
        EXPECT_FALSE(std::filesystem::is_regular_file(wallpaper()));
    }
}

// With one picture in the catalogue, position 5 is out of range, and the message names that
// position.
TEST_F(Change, PositionBeyondTheCatalogue)
{
    jpeg("a.jpg", 8, 8);
    startIn(false);
    engine->FPosition = 5;
    try {
        engine->ChangeWallpaper();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Der Index der Liste überschreitet das Maximum (5)");
    }
}

// The same problem text twice is reported once, a new text once more, and all three changes still
// select a picture.
TEST_F(Change, FailedInstallationIsReportedOncePerReasonAndTheChangeGoesOn)
{
    jpeg("a.jpg", 8, 8);
    jpeg("b.jpg", 8, 8);
    startIn(false);
    installer.outcome = {false, "GNOME", false, "Das Hintergrundbild konnte nicht gesetzt werden."};
    engine->M_WechselClick();
    engine->M_WechselClick();
    installer.outcome.problem = "Ein anderer Grund.";
    engine->M_WechselClick();
    EXPECT_EQ(controls.problems, (std::vector<QString>{"Das Hintergrundbild konnte nicht gesetzt werden.", "Ein anderer Grund."}));
    EXPECT_EQ(controls.selections.size(), 3u);
}

TEST_F(Change, SettingsWriteFailureKeepsTheSelection)
{
    jpeg("a.jpg", 8, 8);
    startIn(false);
    // Replacing the settings file with a folder makes storing the position fail; the change throws
    // before any selection is made.
    std::filesystem::remove(iniPath());
    std::filesystem::create_directory(iniPath());
    EXPECT_THROW(engine->ChangeWallpaper(), Error);
    EXPECT_TRUE(controls.selections.empty());
}

} // namespace
} // namespace kelvanor::test
