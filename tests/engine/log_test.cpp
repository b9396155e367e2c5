// The start-stop log.

#include "EngineFixture.h"

#include "Error.h"
#include "TestImages.h"
#include "TestProcesses.h"

#include "ProfileFile.h"

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace kelvanor::test {
namespace {

class Log : public EngineTest {
protected:
    std::string logPath() const { return appPath() + "benutzer.xls"; }
    void at(int h, int m, int s, QDate date = QDate(2024, 12, 14))
    {
        clock.current = QDateTime(date, QTime(h, m, s, 999));
    }
    void startLogging()
    {
        writeIni("[benutzer]\r\nProtokoll=1\r\n");
        start();
    }
    // The log "benutzer.xls" in a folder in RAM where there is a RAM file
    // system: the tests of the lock are not about the disk's speed.
    void useFolderInRam()
    {
        const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
        ram_ = std::make_unique<QTemporaryDir>(base + "/kelvanor-log-XXXXXX");
        ASSERT_TRUE(ram_->isValid());
        engine->FAppPath = ram_->path().toStdString() + "/";
        engine->FUserName = "benutzer";
        engine->FEndung = "xls";
    }

    std::unique_ptr<QTemporaryDir> ram_;
};

TEST_F(Log, OneRunGivesOneFiftyByteLine)
{
    at(8, 5, 3);
    startLogging();
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t08:05:03");
    at(17, 30, 0);
    engine->FormDestroy();
    const std::string line = "14.12.2024\t08:05:03\t14.12.2024\t17:30:00\t09:24:57\r\n";
    ASSERT_EQ(line.size(), 50u);
    EXPECT_EQ(readFile(logPath()), line);
}

TEST_F(Log, RunsAddLinesAndLongRunsDropWholeDays)
{
    writeFile(logPath(), "13.12.2024\t10:00:00\t13.12.2024\t11:00:00\t01:00:00\r\n");
    at(8, 0, 0);
    startLogging();
    at(10, 0, 0, QDate(2024, 12, 15));
    engine->FormDestroy();
    EXPECT_EQ(readFile(logPath()), "13.12.2024\t10:00:00\t13.12.2024\t11:00:00\t01:00:00\r\n"
                                   "14.12.2024\t08:00:00\t15.12.2024\t10:00:00\t02:00:00\r\n");
}

TEST_F(Log, RunCutOffByPowerFailureKeepsItsStart)
{
    writeFile(logPath(), "13.12.2024\t09:00:00");
    at(8, 0, 0);
    startLogging();
    at(9, 0, 0);
    engine->FormDestroy();
    EXPECT_EQ(readFile(logPath()),
              "13.12.2024\t09:00:00\r\n14.12.2024\t08:00:00\t14.12.2024\t09:00:00\t01:00:00\r\n");
}

// The start goes on when its entry cannot be written: the screen size, the
// list and the rest are there, and changes work for the whole run.
TEST_F(Log, StartEntryThatCannotBeWrittenLeavesTheStartComplete)
{
    std::filesystem::create_directories(logPath()); // neither readable nor replaceable as a file
    writeSolidJpeg(picturePath() + "a.jpg", 64, 48, {200, 30, 40});
    writeIni("[benutzer]\r\nProtokoll=1\r\nDualmonitor=1\r\n");
    EXPECT_THROW(start(), Error);
    EXPECT_EQ(engine->FBildListe.count(), 1);
    engine->M_WechselClick();
    int width = 0, height = 0;
    Rgb pixel{};
    EXPECT_TRUE(readBmp24Pixel(engine->wallpaperPath(), 0, 0, width, height, pixel));
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(installer.installed.size(), 1u);
}

TEST_F(Log, CompleteEntryIsNeverOverwritten)
{
    // The file was replaced while the program ran: its tail is not our start entry.
    at(8, 0, 0);
    startLogging();
    const std::string edited = "12.12.2024\t08:00:00\t12.12.2024\t09:00:00\t01:00:00\r\n";
    writeFile(logPath(), edited);
    at(9, 0, 0);
    engine->FormDestroy();
    EXPECT_EQ(readFile(logPath()), edited + "14.12.2024\t08:00:00\t14.12.2024\t09:00:00\t01:00:00\r\n");

    // A file emptied by hand gets the entry at its beginning.
    at(10, 0, 0);
    engine->WriteLog(false);
    writeFile(logPath(), "");
    at(11, 0, 0);
    engine->WriteLog(true);
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t10:00:00\t14.12.2024\t11:00:00\t01:00:00\r\n");
}

TEST_F(Log, SwitchedOnAndOffInTheSettings)
{
    at(9, 0, 0);
    start();
    EXPECT_FALSE(fileExists(logPath()));
    at(10, 0, 0);
    engine->AcceptSettings({picturePath(), 0, true, false, false, true, "xls"});
    EXPECT_TRUE(engine->FProtokoll);
    at(11, 0, 0);
    engine->AcceptSettings({picturePath(), 0, false, false, false, true, "xls"});
    at(12, 0, 0);
    engine->FormDestroy();
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t10:00:00\t14.12.2024\t11:00:00\t01:00:00\r\n");
}

// A file name as the file system tells names apart.
QString caseOfFileNames(const QString& name)
{
#ifdef _WIN32
    return name.toLower();
#else
    return name;
#endif
}

TEST_F(Log, ChangeOfTheLogsPathRenamesTheLog)
{
    struct Case {
        const char* stored; // Erweiterung in the settings file
        const char* typed;  // the field's text at OK
        const char* now;    // the log's extension afterwards
    };
    // A hand-written extension in capitals moves to lower case even when the
    // field is left as it is, so that the start entry and the end entry meet.
    for (const Case& c : {Case{"xls", "TXT", "txt"}, Case{"XLS", "XLS", "xls"}, Case{"XLS", "xls", "xls"}}) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.typed);
        writeIni(std::string("[benutzer]\r\nProtokoll=1\r\nErweiterung=") + c.stored + "\r\n");
        at(8, 0, 0);
        start();
        engine->AcceptSettings({picturePath(), 0, true, false, false, true, c.typed});
        EXPECT_EQ(engine->FEndung, c.now);
        at(9, 0, 0);
        engine->FormDestroy();
        const std::string now = appPath() + "benutzer." + c.now;
        // By the names in the folder (the locks beside the logs stay): Windows
        // finds a file by any case of its name, and Wine keeps the old case
        // when a rename changes only the case.
        std::vector<std::string> logs;
        for (const auto& entry : std::filesystem::directory_iterator(appPath())) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            if (name.startsWith("benutzer.") && !name.endsWith(".lock"))
                logs.push_back(caseOfFileNames(name).toStdString());
        }
        EXPECT_EQ(logs, std::vector<std::string>{caseOfFileNames(QString("benutzer.") + c.now).toStdString()});
        EXPECT_EQ(readFile(now), "14.12.2024\t08:00:00\t14.12.2024\t09:00:00\t01:00:00\r\n");
        std::filesystem::remove(now);
    }
    // One hidden lock for the folder, none left behind per extension ever used.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(appPath()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".kelvanor.lock", "Kelvanor.ini"}));
}

TEST_F(Log, SwitchOnAndRenameInOneOk)
{
    at(8, 0, 0);
    start();
    engine->AcceptSettings({picturePath(), 0, true, false, false, true, "log"});
    EXPECT_EQ(readFile(appPath() + "benutzer.log"), "14.12.2024\t08:00:00");
}

TEST_F(Log, ExistingFileOfTheNewNameIsNotReplaced)
{
    at(8, 0, 0);
    startLogging();
    writeFile(appPath() + "benutzer.txt", "alt");
    engine->AcceptSettings({picturePath(), 0, true, false, false, true, "txt"});
    EXPECT_EQ(readFile(appPath() + "benutzer.txt"), "alt");
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t08:00:00");
}

TEST_F(Log, UnreadableOrUnwritableLogReportsAndKeepsTheFile)
{
    at(8, 0, 0);
    startLogging();
    const QDateTime started = engine->FStartZeit;
    // A log that is a folder can be neither read nor replaced.
    std::filesystem::remove(logPath());
    std::filesystem::create_directory(logPath());
    at(9, 0, 0);
    try {
        engine->WriteLog(false);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + shownPath(logPath()) + " kann nicht geöffnet werden");
    }
    EXPECT_EQ(engine->FStartZeit, started);

    // A program folder that vanished: the log cannot be created.
    std::filesystem::remove(logPath());
    engine->FAppPath = root_ + "/fehlt/";
    try {
        engine->WriteLog(true);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + shownPath(root_ + "/fehlt/benutzer.xls") + " kann nicht erstellt werden");
    }
}

#ifndef _WIN32 // links are kept and two programs are forked on POSIX only
TEST_F(Log, ALogKeptThroughALinkStaysALink)
{
    // The log lives in a synced folder; the program folder holds a link to it.
    const std::string synced = root_ + "/synced/benutzer.xls";
    writeFile(synced, "");
    std::filesystem::create_symlink(synced, logPath());
    at(8, 0, 0);
    startLogging();
    at(9, 0, 0);
    engine->FormDestroy();
    EXPECT_TRUE(std::filesystem::is_symlink(logPath()));
    EXPECT_EQ(readFile(synced), "14.12.2024\t08:00:00\t14.12.2024\t09:00:00\t01:00:00\r\n");
}
#endif

#ifndef _WIN32 // links are kept and two programs are forked on POSIX only
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(Log, ACoUsersLinkIsNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make another user's link";
    // A folder the whole group writes; another member planted the log as a link to her file.
    constexpr uid_t her = 4711, him = 4712;
    constexpr gid_t shared = 4700;
    const std::string hers = root_ + "/home/.bashrc";
    ::chmod(root_.c_str(), 0755);
    writeFile(hers, "mine");
    giveTree(root_ + "/home", her);
    giveTree(appPath(), her);
    ::chown(appPath().c_str(), 0, shared);
    ::chmod(appPath().c_str(), 02775);
    std::filesystem::create_symlink(hers, logPath());
    ::lchown(logPath().c_str(), him, shared);
    engine->FAppPath = appPath();
    engine->FUserName = "benutzer";
    engine->FEndung = "xls";
    at(8, 0, 0);
    EXPECT_TRUE(asUser(her, {her, shared}, [&] {
        try {
            engine->WriteLog(false);
        } catch (const Error& e) {
            return std::string(e.what()) == "Datei " + shownPath(logPath()) + " kann nicht erstellt werden";
        }
        return false;
    }));
    EXPECT_EQ(readFile(hers), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(logPath()));
}

TEST_F(Log, ALockAnotherHoldsFailsTheEntryWithoutHangingAndTheNextOneIsWritten)
{
    at(8, 0, 0);
    startLogging();
    const std::string lockPath = appPath() + ".kelvanor.lock";
    auto holder = holdingLock(lockPath);
    at(9, 0, 0);
    try {
        engine->WriteLog(true);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + shownPath(logPath()) + " ist gerade von einem anderen Programm gesperrt");
    }
    EXPECT_TRUE(holder->running());
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t08:00:00");

    // Once the lock is free, the end entry gets in.
    holder.reset();
    engine->WriteLog(true);
    EXPECT_EQ(readFile(logPath()), "14.12.2024\t08:00:00\t14.12.2024\t09:00:00\t01:00:00\r\n");
}

TEST_F(Log, TheLogAndTheSettingsOfOneFolderAreWrittenAtOnceWithoutLoss)
{
    constexpr int rounds = 200;
    useFolderInRam();
    const std::string ini = engine->FAppPath + "Kelvanor.ini";
    at(8, 0, 0);
    ASSERT_TRUE(runTogether(
        [&] {
            for (int round = 0; round < rounds; ++round) {
                engine->WriteLog(false);
                engine->WriteLog(true);
            }
        },
        [&] {
            for (int round = 0; round < rounds; ++round)
                ProfileFile(ini).writeInteger("benutzer", "Position", round);
        }));
    EXPECT_EQ(occurrences(readFile(engine->logPath()), "14.12.2024\t08:00:00\t14.12.2024\t08:00:00\t00:00:00\r\n"),
              std::size_t(rounds));
    EXPECT_EQ(readFile(ini), "[benutzer]\r\nPosition=" + std::to_string(rounds - 1) + "\r\n");
}

TEST_F(Log, TwoProgramsOfTheSameUserLoseNoEntry)
{
    constexpr int rounds = 200;
    useFolderInRam();
    const auto runs = [&](int hour) {
        at(hour, 0, 0);
        for (int round = 0; round < rounds; ++round) {
            engine->WriteLog(false);
            engine->WriteLog(true);
        }
    };

    ASSERT_TRUE(runTogether([&] { runs(9); }, [&] { runs(8); }));

    // Each run's complete entry is there; a start entry the other program
    // followed stays in front of it, as after a power failure.
    const std::string log = readFile(engine->logPath());
    EXPECT_EQ(occurrences(log, "14.12.2024\t08:00:00\t14.12.2024\t08:00:00\t00:00:00\r\n"), std::size_t(rounds));
    EXPECT_EQ(occurrences(log, "14.12.2024\t09:00:00\t14.12.2024\t09:00:00\t00:00:00\r\n"), std::size_t(rounds));
}
#endif

TEST_F(Log, OtherLocaleFormatsKeepTheirLengths)
{
    engine = std::make_unique<WallpaperEngine>(EngineServices{controls, timer, clock, screen, beeper, installer},
                                               LocaleFormats("%m/%d/%y", "%I:%M:%S %p"));
    controls.engine = engine.get();
    writeIni("[benutzer]\r\nProtokoll=1\r\nLWechsel=12/14/24\r\n");
    at(8, 0, 0);
    start();
    at(20, 0, 0);
    engine->FormDestroy();
    EXPECT_EQ(readFile(logPath()), "12/14/24\t08:00:00 AM\t12/14/24\t08:00:00 PM\t12:00:00 PM\r\n");
}

} // namespace
} // namespace kelvanor::test
