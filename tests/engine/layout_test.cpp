// A new screen layout: the picture shown is rendered again for it and
// installed, and the one rendered ahead follows; nothing the user chose moves.

#include "EngineFixture.h"

#include "Error.h"
#include "TestImages.h"

#include <filesystem>
#include <functional>

namespace kelvanor::test {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kRed{200, 30, 40};
constexpr Rgb kBlue{20, 40, 210};

// Fixture helpers that start the engine from settings keys and read back the size and middle pixel
// of a rendered 24-bit bitmap, so tests can tell which picture was drawn and at what size.
class Layout : public EngineTest {
protected:
    std::string dataPath() const { return root_ + "/daten/"; }
    std::string wallpaper() const { return picturePath() + "kelvanor.bmp"; }
    void startWith(const std::string& keys)
    {
        // BildZufall=0 comes first so pictures advance in order; the caller's keys are appended
        // unchanged and must end in CRLF.
        writeIni("[benutzer]\r\nBildZufall=0\r\n" + keys);
        engine->FormCreate({"benutzer", appPath(), picturePath(), {}, {}, dataPath()});
    }
    QSize sizeOf(const std::string& bmp) const
    {
        // Only the header size matters here, so the return value is ignored and w and h start at
        // 0.
        int w = 0, h = 0;
        Rgb pixel{};
        readBmp24Pixel(bmp, 0, 0, w, h, pixel);
        return {w, h};
    }
    // Samples the middle pixel. For example, a 24x36 bitmap is read at (12, 18), which keeps the
    // sample away from any edge. A failed read fails the test.
    Rgb centreOf(const std::string& bmp) const
    {
        const QSize size = sizeOf(bmp);
        int w = 0, h = 0;
        Rgb pixel{};
        EXPECT_TRUE(readBmp24Pixel(bmp, size.width() / 2, size.height() / 2, w, h, pixel));
        return pixel;
    }
};

TEST_F(Layout, ThePictureShownIsRenderedForTheNewScreenAndNothingChosenMoves)
{
    writeSolidJpeg(picturePath() + "a.jpg", 32, 24, kRed);
    writeSolidJpeg(picturePath() + "b.jpg", 32, 24, kBlue);
    // The screen size is set before start, so the first rendering is 40x30.
    screen.current = {40, 30};
    // Position=1 and an old LWechsel are stored so that any write of either key by the redraw
    // would change the file compared below.
    startWith("Position=1\r\nLWechsel=01.02.2023\r\n");
    // Double-clicking row 0 shows the red a.jpg, which gives the redraw a shown picture to render
    // again.
    engine->LVDblClick(0);
    engine->waitForRenderAhead();
    // The settings text and selection count are taken after the double-click and the render-ahead,
    // so only the redraw's effects are compared.
    const std::string settings = readFile(iniPath());
    const std::size_t selections = controls.selections.size();

    screen.current = {24, 36}; // turned on its side and smaller
    engine->RedrawForLayout();
    EXPECT_EQ(sizeOf(wallpaper()), QSize(24, 36));
    EXPECT_NEAR(centreOf(wallpaper()).r, kRed.r, 3) << "the same picture";
    // One install comes from the double-click and one from the redraw.
    EXPECT_EQ(installer.installed.size(), 2u);
    EXPECT_EQ(engine->FPosition, 0);
    EXPECT_EQ(readFile(iniPath()), settings) << "neither Position nor LWechsel is written";
    EXPECT_EQ(controls.selections.size(), selections);

    // The next change takes the picture rendered ahead for the new layout.
    engine->waitForRenderAhead();
    // After waiting, the render-ahead has been redone at 24x36, so the next change shows the blue
    // b.jpg, the one after position 0, at the new size.
    EXPECT_EQ(sizeOf(dataPath() + "ahead.bmp"), QSize(24, 36));
    engine->M_WechselClick();
    EXPECT_EQ(sizeOf(wallpaper()), QSize(24, 36));
    EXPECT_NEAR(centreOf(wallpaper()).b, kBlue.b, 3);
}

TEST_F(Layout, RedrawsOnlyAPictureThatWasShown)
{
    const std::function<void()> nothing = [] {};
    struct Case {
        const char* what;
        // beforeStart runs before FormCreate and afterStart after it, so a case can prepare state
        // either from an earlier run or from this run.
        std::function<void()> beforeStart, afterStart;
        bool redrawn;
    } cases[] = {
        {"nothing shown yet", nothing, nothing, false},
        {"shown by an earlier run", [this] { writeFile(dataPath() + "wallpaper.bmp", "x"); }, nothing, true},
        {"shown, then the catalogue emptied", nothing,
         [this] {
             // Shows a.jpg, then deletes the only picture and refills the list, so the catalogue
             // is empty even though a picture was shown.
             engine->ChangeWallpaper();
             fs::remove(picturePath() + "a.jpg");
             engine->FillList();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from empty folders, so a previous case's bitmaps cannot count as a
        // shown picture.
        fs::remove_all(dataPath());
        fs::remove_all(picturePath());
        fs::create_directories(picturePath());
        fs::create_directories(dataPath());
        writeSolidJpeg(picturePath() + "a.jpg", 32, 24, kRed);
        c.beforeStart();
        screen.current = {40, 30};
        startWith("Position=0\r\n");
        c.afterStart();
        engine->waitForRenderAhead();
        // Cleared so that only installs made by the redraw are counted.
        installer.installed.clear();
        screen.current = {20, 30};
        engine->RedrawForLayout();
        EXPECT_EQ(installer.installed.size(), c.redrawn ? 1u : 0u);
        if (c.redrawn)
            EXPECT_EQ(sizeOf(wallpaper()), QSize(20, 30));
        // Waits for render-ahead work before the next case deletes the folders.
        engine->waitForRenderAhead();
    }
}

TEST_F(Layout, APictureThatNoLongerLoadsIsReportedNotPassedOver)
{
    writeSolidJpeg(picturePath() + "a.jpg", 32, 24, kRed);
    writeSolidJpeg(picturePath() + "b.jpg", 32, 24, kBlue);
    startWith("Position=0\r\n");
    engine->ChangeWallpaper();
    // a.jpg is shown and then overwritten with text, so the redraw cannot load it. It must throw
    // an error naming it rather than move on to b.jpg, beep or install anything.
    writeFile(picturePath() + "a.jpg", "kein JPEG mehr");
    installer.installed.clear();

    screen.current = {20, 30};
    try {
        engine->RedrawForLayout();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("a.jpg"), std::string::npos) << error.what();
    }
    EXPECT_EQ(engine->FPosition, 0);
    EXPECT_EQ(beeper.beeps, 0);
    EXPECT_TRUE(installer.installed.empty());
}

TEST_F(Layout, EachMonitorGetsThePictureRenderedAtItsOwnSize)
{
    const Monitor wide{"A", {40, 30}, {0, 0, 40, 30}, true};
    const Monitor turned{"B", {24, 36}, {40, 0, 24, 36}, false};
    // Copies with the primary flag swapped, so the expected order follows the layout's order and
    // not which monitor is primary.
    Monitor wideBeside = wide, turnedPrimary = turned;
    wideBeside.primary = false;
    turnedPrimary.primary = true;
    struct Case {
        const char* what;
        std::vector<Monitor> layout;
        bool dual;
        std::vector<QSize> expected; // of each monitor's picture; none: one picture as ever
        bool desktopShowsThem = true;
    } cases[] = {
        {"one monitor", {wide}, false, {}},
        {"primary first", {wide, turned}, false, {{40, 30}, {24, 36}}},
        {"primary second", {wideBeside, turnedPrimary}, false, {{40, 30}, {24, 36}}},
        {"dual-monitor mode: half of each", {wide, turned}, true, {{20, 30}, {12, 36}}},
        {"a desktop that shows only the primary's", {wide, turned}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataPath());
        installer.installed.clear();
        installer.installedEach.clear();
        // Tells the fake installer whether the desktop accepts one picture per monitor; the last
        // case turns this off.
        installer.severalMonitors = c.desktopShowsThem;
        writeSolidJpeg(picturePath() + "a.jpg", 32, 24, kRed);
        screen.layout = c.layout;
        // The current screen size is the primary monitor's size.
        for (const Monitor& monitor : c.layout)
            if (monitor.primary)
                screen.current = monitor.size;
        startWith(std::string("Position=0\r\nDualmonitor=") + (c.dual ? "1" : "0") + "\r\n");
        engine->ChangeWallpaper();
        engine->waitForRenderAhead();

        // Every case installs the main wallpaper file exactly once, whether or not per-monitor
        // pictures follow.
        ASSERT_EQ(installer.installed, std::vector<std::string>{wallpaper()});
        if (c.expected.empty()) {
            EXPECT_TRUE(installer.installedEach.empty()) << "nothing rendered that nobody sees";
            EXPECT_FALSE(fs::exists(dataPath() + "monitor-1.bmp"));
            continue;
        }
        ASSERT_EQ(installer.installedEach.size(), 1u);
        const auto& pictures = installer.installedEach.front();
        ASSERT_EQ(pictures.size(), c.expected.size());
        // Entries follow the layout order. In dual-monitor mode each picture is half as wide:
        // 40x30 becomes 20x30 and 24x36 becomes 12x36.
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].first.monitor, c.layout[i]);
            EXPECT_EQ(pictures[i].second, c.expected[i]) << "monitor " << i;
            EXPECT_NEAR(centreOf(pictures[i].first.path).r, kRed.r, 3);
            if (c.layout[i].primary) {
                EXPECT_EQ(pictures[i].first.path, dataPath() + "wallpaper.bmp");
                EXPECT_EQ(sizeOf(wallpaper()), c.expected[i]) << "the picture folder's file is the primary's";
            }
        }
    }
}

TEST_F(Layout, AMonitorAddedGetsThePictureShown)
{
    writeSolidJpeg(picturePath() + "a.jpg", 32, 24, kRed);
    screen.current = {40, 30};
    startWith("Position=0\r\n");
    engine->ChangeWallpaper();
    // With one monitor, the first change installs no per-monitor pictures.
    ASSERT_TRUE(installer.installedEach.empty());

    screen.layout = {{"A", {40, 30}, {0, 0, 40, 30}, true}, {"B", {16, 12}, {40, 0, 16, 12}, false}};
    // Adding a 16x12 second monitor and redrawing installs the shown picture per monitor, with the
    // new monitor's picture last.
    engine->RedrawForLayout();
    ASSERT_EQ(installer.installedEach.size(), 1u);
    EXPECT_EQ(installer.installedEach.back().back().second, QSize(16, 12));
}

} // namespace
} // namespace kelvanor::test
