// Choosing the next picture and the change schedule.

#include "EngineFixture.h"

#include "TestImages.h"

#include <filesystem>
#include <set>

namespace kelvanor::test {
namespace {

class Schedule : public EngineTest {
protected:
    // Rebuilds the picture folder with a given number of identical 8x8 pictures named 0.jpg, 1.jpg
    // and so on, then starts the engine with the given keys.
    void startWith(int pictures, const std::string& keys)
    {
        std::filesystem::remove_all(picturePath());
        std::filesystem::create_directories(picturePath());
        for (int i = 0; i < pictures; ++i)
            writeSolidJpeg(picturePath() + std::to_string(i) + ".jpg", 8, 8, {10, 20, 30});
        writeIni("[benutzer]\r\n" + keys);
        start();
    }
};

TEST_F(Schedule, InOrderWrapsAndLeavesOversizedPositions)
{
    startWith(3, "BildZufall=0\r\n");
    // With 3 pictures, position 2 wraps to 0, and position 5, which is past the end, also restarts
    // at 0.
    for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}, {5, 0}}) {
        engine->FPosition = from;
        engine->NextPosition();
        EXPECT_EQ(engine->FPosition, to) << from;
    }
}

TEST_F(Schedule, AtRandomNeverTheSameTwiceAndCoversAll)
{
    startWith(3, "BildZufall=1\r\n");
    std::set<int> seen;
    // Two hundred draws must never repeat the previous position, must stay in the range 0 to 2,
    // and together must reach all three.
    for (int i = 0; i < 200; ++i) {
        const int old = engine->FPosition;
        engine->NextPosition();
        EXPECT_NE(engine->FPosition, old);
        EXPECT_GE(engine->FPosition, 0);
        EXPECT_LT(engine->FPosition, 3);
        seen.insert(engine->FPosition);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Schedule, SmallCataloguesInBothModes)
{
    for (const char* zufall : {"0", "1"}) {
        SCOPED_TRACE(zufall);
        // An empty catalogue keeps position 0 and installs nothing.
        startWith(0, std::string("BildZufall=") + zufall + "\r\n");
        engine->NextPosition();
        EXPECT_EQ(engine->FPosition, 0) << "empty catalogue";
        engine->ChangeWallpaper();
        EXPECT_TRUE(installer.installed.empty());

        startWith(1, std::string("BildZufall=") + zufall + "\r\n");
        engine->NextPosition();
        EXPECT_EQ(engine->FPosition, 0) << "one picture";
        startWith(2, std::string("BildZufall=") + zufall + "\r\n");
        for (int i = 0; i < 5; ++i) {
            const int old = engine->FPosition;
            engine->NextPosition();
            // With two pictures, even random mode has only one other choice, so positions
            // alternate 0 and 1.
            EXPECT_EQ(engine->FPosition, 1 - old) << "two pictures alternate";
        }
    }
}

TEST_F(Schedule, MinuteCodeChangesAtFirstTickThenEveryInterval)
{
    startWith(2, "Wechselzeit=6\r\nBildZufall=0\r\n");
    EXPECT_TRUE(timer.enabled);
    // The first tick comes 3000 ms after start; after that change the timer re-arms at the code in
    // minutes, here 6 x 60000 = 360000 ms.
    EXPECT_EQ(timer.intervalMs, 3000);
    engine->TimerTimer();
    EXPECT_EQ(timer.intervalMs, 6 * 60000);
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(installer.installed.size(), 1u);
    EXPECT_EQ(engine->FPosition, 1);
    EXPECT_EQ(engine->FLWechsel, QDate(2024, 12, 14)) << "the minute schedule leaves the day alone";
}

TEST_F(Schedule, LargestCodeDoesNotOverflow)
{
    startWith(1, "Wechselzeit=2147483647\r\n");
    engine->TimerTimer();
    // 2147483647 x 60000 is about 1.29e14, which is past 32 bits, so the interval must be computed
    // in 64 bits.
    EXPECT_EQ(timer.intervalMs, std::int64_t{2147483647} * 60000);
}

// Codes that the cases treat as days: each start arms one tick, which compares LWechsel with the
// fixture's date of 14.12.2024 and then leaves the timer off.
TEST_F(Schedule, DayCodeTestsOncePerArming)
{
    struct Case {
        int code;
        QDate last;
        bool changes;
    } cases[] = {
        {2, QDate(2024, 12, 12), true},  // two days ago
        {2, QDate(2024, 12, 13), false}, // yesterday
        {1, QDate(2024, 12, 13), true},
        {5, QDate(2025, 1, 1), false},   // in the future: the clock was set back
        {3, QDate(2024, 1, 1), true},
    };
    // For example, code 2 with the last change on 12.12 is two days old and changes, while 13.12
    // is only one day old and does not. A future date never changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        installer.installed.clear();
        startWith(2, "Wechselzeit=" + std::to_string(c.code) + "\r\nLWechsel=" + c.last.toString("dd.MM.yyyy").toStdString()
                         + "\r\n");
        EXPECT_TRUE(timer.enabled);
        engine->TimerTimer();
        EXPECT_FALSE(timer.enabled);
        EXPECT_EQ(installer.installed.size(), c.changes ? 1u : 0u);
        EXPECT_EQ(engine->FLWechsel, c.changes ? QDate(2024, 12, 14) : c.last);
        if (c.changes) {
            EXPECT_NE(readFile(iniPath()).find("LWechsel=14.12.2024\r\n"), std::string::npos);
        }
    }
}

TEST_F(Schedule, DayScheduleWithEmptyCatalogueMovesTheDayInMemoryOnly)
{
    startWith(0, "Wechselzeit=1\r\nLWechsel=01.12.2024\r\n");
    engine->TimerTimer();
    // With nothing to show, the day moves forward in memory, but the settings file keeps the old
    // date.
    EXPECT_EQ(engine->FLWechsel, QDate(2024, 12, 14));
    EXPECT_NE(readFile(iniPath()).find("LWechsel=01.12.2024"), std::string::npos);
}

TEST_F(Schedule, ZeroCodeNeverArmsTheTimer)
{
    startWith(1, "Wechselzeit=0\r\n");
    // Code 0 leaves the timer off.
    EXPECT_FALSE(timer.enabled);
}

} // namespace
} // namespace kelvanor::test
