// The next change's picture rendered ahead: used only while everything it was
// rendered from still holds, invisible until the change, kept across runs.

#include "EngineFixture.h"

#include "FileStamp.h"
#include "TestImages.h"
#include "image/Render.h"

#include <filesystem>
#include <chrono>
#include <functional>
#include <thread>

namespace kelvanor::test {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kRed{200, 30, 40};
constexpr Rgb kBlue{20, 40, 210};
constexpr Rgb kGreen{30, 190, 60};

class Ahead : public EngineTest {
protected:
    std::string dataPath() const { return root_ + "/daten/"; }
    std::string aheadBmp() const { return dataPath() + "ahead.bmp"; }
    // The file rendered ahead, moved into place as the user's own wallpaper;
    // the picture folder's kelvanor.bmp is a link of it (a copy on Windows).
    void expectInPlace(std::uint64_t ahead) const
    {
        EXPECT_EQ(inode(dataPath() + "wallpaper.bmp"), ahead) << "the file rendered ahead is put in place";
#ifndef _WIN32
        EXPECT_EQ(inode(wallpaper()), ahead) << "the picture folder links the user's own file";
#endif
    }
    std::string wallpaper() const { return picturePath() + "kelvanor.bmp"; }

    // Starts with the given settings keys and waits for the render ahead.
    void startAhead(const std::string& keys, bool wait = true)
    {
        writeIni("[benutzer]\r\n" + keys);
        engine->FormCreate({"benutzer", appPath(), picturePath(), {}, {}, dataPath()});
        if (wait)
            engine->waitForRenderAhead();
    }
    // a.jpg and c.jpg small and of one colour, b.jpg of noise and the given size.
    void threePictures(int width, int height)
    {
        writeSolidJpeg(picturePath() + "a.jpg", 16, 16, kRed);
        writeNoiseJpeg(picturePath() + "b.jpg", width, height);
        writeSolidJpeg(picturePath() + "c.jpg", 16, 16, kGreen);
    }
    // A new engine on the same folders, as at the next login.
    void restart(const std::string& keys)
    {
        engine->FormDestroy();
        engine = std::make_unique<WallpaperEngine>(
            EngineServices{controls, timer, clock, screen, beeper, installer}, LocaleFormats::german());
        controls.engine = engine.get();
        startAhead(keys);
    }
    std::uint64_t inode(const std::string& path) const
    {
        const std::optional<FileStamp> stamp = fileStamp(path);
        return stamp ? stamp->inode : 0;
    }
    // The wallpaper a change renders of the picture today, for comparison.
    std::string reference(const std::string& picture, int width, int height,
                          PictureFit fit = PictureFit::Stretch) const
    {
        const std::string out = root_ + "/reference.bmp";
        if (picture.ends_with(".bmp"))
            renderBmp(picturePath() + picture, out, width, height, Stretch::Halftone, {}, fit);
        else
            JpegPicture::read(picturePath() + picture)->renderTo(out, width, height, {}, Decoders::WhereTheyPay, fit);
        return readFile(out);
    }
};

TEST_F(Ahead, ChangeTakesTheFileRenderedAheadAndRendersTheNextOne)
{
    threePictures(80, 60);
    screen.current = {40, 30};
    startAhead("BildZufall=0\r\nPosition=0\r\n");

    EXPECT_EQ(engine->FPosition, 0) << "rendering ahead moves no position";
    EXPECT_FALSE(fileExists(wallpaper())) << "nothing is written into the picture folder ahead";
    const std::uint64_t ahead = inode(aheadBmp());
    ASSERT_NE(ahead, 0u);

    engine->M_WechselClick();
    EXPECT_EQ(engine->FPosition, 1);
    expectInPlace(ahead);
    EXPECT_EQ(readFile(wallpaper()), reference("b.jpg", 40, 30));
    EXPECT_EQ(installer.installed, std::vector<std::string>{wallpaper()});
    EXPECT_EQ(controls.selections, std::vector<int>{1});
    EXPECT_NE(readFile(iniPath()).find("Position=1"), std::string::npos);

    engine->waitForRenderAhead(); // c.jpg now
    const std::uint64_t next = inode(aheadBmp());
    engine->M_WechselClick();
    expectInPlace(next);
    EXPECT_EQ(readFile(wallpaper()), reference("c.jpg", 40, 30));
}

TEST_F(Ahead, AnythingTheRenderDependsOnChangedMeansAFreshRender)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        int width, height; // of the expected wallpaper
        PictureFit fit = PictureFit::Stretch;
    } cases[] = {
        {"picture rewritten in place",
         [this] {
             // Same file and size, so only the times tell; a later clock tick than the first write.
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             const std::string other = root_ + "/other.jpg";
             writeSolidJpeg(other, 64, 48, kBlue);
             std::string bytes = readFile(other);
             bytes.resize(fs::file_size(picturePath() + "b.jpg"), '\0'); // after the end marker: not read
             writeFile(picturePath() + "b.jpg", bytes);
         },
         40, 24},
        {"picture replaced by another file",
         [this] {
             writeSolidJpeg(root_ + "/other.jpg", 64, 48, kBlue);
             fs::rename(root_ + "/other.jpg", picturePath() + "b.jpg");
         },
         40, 24},
        {"screen size", [this] { screen.current = {50, 20}; }, 50, 20},
        {"dual-monitor mode", [this] { engine->DualMonitorClick(true); }, 20, 24},
        {"rendered file changed", [this] { writeFile(aheadBmp(), "kaputt"); }, 40, 24},
        // The 4:3 picture on the 5:3 screen: each fit lays it out otherwise.
        {"fill", [this] { engine->FAnpassung = PictureFit::Fill; }, 40, 24, PictureFit::Fill},
        {"fit", [this] { engine->FAnpassung = PictureFit::Fit; }, 40, 24, PictureFit::Fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(picturePath());
        fs::remove_all(dataPath());
        fs::create_directories(picturePath());
        threePictures(80, 60);
        screen.current = {40, 24};
        startAhead("BildZufall=0\r\nPosition=0\r\n");
        ASSERT_TRUE(fileExists(aheadBmp()));

        c.change();
        const std::string expected = reference("b.jpg", c.width, c.height, c.fit);
        engine->M_WechselClick();
        EXPECT_EQ(engine->FPosition, 1);
        EXPECT_EQ(readFile(wallpaper()), expected);
        engine->waitForRenderAhead();
    }
}

TEST_F(Ahead, RandomChoiceDrawnAheadIsTheNextChangeAndSurvivesTheEnd)
{
    for (int i = 0; i < 8; ++i)
        writeSolidJpeg(picturePath() + std::to_string(i) + ".jpg", 16, 16, {Rgb{std::uint8_t(i * 30), 50, 90}});
    screen.current = {20, 10};
    const std::string keys = "BildZufall=1\r\nPosition=3\r\n";
    startAhead(keys);
    EXPECT_EQ(engine->FPosition, 3) << "the choice ahead is kept apart from the position";

    AheadRender stored;
    stored.setFolder(dataPath());
    const std::optional<AheadChoice> choice = stored.storedChoice();
    ASSERT_TRUE(choice);
    EXPECT_NE(choice->position, 3);
    const std::uint64_t ahead = inode(aheadBmp());

    // The next login finds the same choice and its picture ready.
    restart(keys);
    EXPECT_EQ(inode(aheadBmp()), ahead) << "not rendered again";
    engine->M_WechselClick();
    EXPECT_EQ(engine->FPosition, choice->position);
    expectInPlace(ahead);
}

TEST_F(Ahead, DamagedPictureAheadIsLeftForTheChange)
{
    writeSolidJpeg(picturePath() + "a.jpg", 16, 16, kRed);
    addPicture("b.jpg", "kein JPEG");
    writeSolidJpeg(picturePath() + "c.jpg", 16, 16, kGreen);
    screen.current = {20, 10};
    startAhead("BildZufall=0\r\nPosition=0\r\n");
    EXPECT_EQ(beeper.beeps, 0);
    EXPECT_EQ(engine->FPosition, 0);
    EXPECT_TRUE(controls.problems.empty());

    engine->M_WechselClick();
    EXPECT_EQ(beeper.beeps, 1);
    EXPECT_EQ(engine->FPosition, 2);
    EXPECT_EQ(readFile(wallpaper()), reference("c.jpg", 20, 10));
}

TEST_F(Ahead, ChangeDuringTheRenderAheadGetsTheRightPicture)
{
    // The render ahead of a large picture is still running when another picture is asked for.
    threePictures(3000, 2000);
    screen.current = {20, 10};
    startAhead("BildZufall=0\r\nPosition=0\r\n", false);
    engine->LVDblClick(2);
    EXPECT_EQ(readFile(wallpaper()), reference("c.jpg", 20, 10));
    engine->waitForRenderAhead();
}

TEST_F(Ahead, OffWithoutAFolder)
{
    writeSolidJpeg(picturePath() + "a.jpg", 16, 16, kRed);
    writeSolidJpeg(picturePath() + "b.jpg", 16, 16, kGreen);
    writeIni("[benutzer]\r\nBildZufall=0\r\n");
    start();
    engine->waitForRenderAhead();
    engine->M_WechselClick();
    EXPECT_EQ(readFile(wallpaper()), reference("b.jpg", 1920, 1080));
    EXPECT_FALSE(fs::exists(dataPath()));
}

} // namespace
} // namespace kelvanor::test
