/*
 * Tests the wallpaper store on its own and then the installer built on it. WallpaperStore keeps
 * the rendered picture under a fresh name in a data folder, as a hard link or, across file
 * systems, as a copy; prepare makes that file, commit makes it current and removes older ones
 * except the previous, and discard removes one that was never committed. DesktopWallpaperInstaller
 * takes a DesktopBackend and a store. The tests replace the desktop with FakeBackend, which
 * records each call in vectors owned by the fixture. Results are judged from InstallOutcome
 * fields, the German problem texts and the files left in the data folder.
 */
#include "DesktopWallpaperInstaller.h"
#include "Error.h"
#include "TestImages.h"
#include "WallpaperStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvanor {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& content)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller reads it back.
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The engine's way of rewriting the wallpaper file: a new file renamed over it.
void replaceFile(const fs::path& path, const std::string& content)
{
    // Writing beside the file and renaming it gives the path a new inode, so links made earlier
    // keep their old content; writing in place would change them too.
    writeFile(path.string() + ".new", content);
    fs::rename(path.string() + ".new", path);
}

std::set<std::string> namesIn(const fs::path& folder)
{
    // Only bare file names are collected, so expected sets list names like "current" and "lock"
    // rather than full paths.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

ino_t inodeOf(const fs::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Equal inode numbers mean two names share one file, which is how the tests tell a hard link
    // from a copy.
    return info.st_ino;
}

class StoreTest : public testing::Test {
protected:
    QTemporaryDir temp;
    // Members are initialised in declaration order, so temp exists before pictures, wallpaper and
    // data take its path; data is not created here.
    fs::path pictures = fs::path(temp.path().toStdString()) / "Bilder mit \"Anführung\"";
    fs::path wallpaper = pictures / "kelvanor.bmp";
    fs::path data = fs::path(temp.path().toStdString()) / "data" / "kelvanor";

    void SetUp() override
    {
        fs::create_directories(pictures);
        writeFile(wallpaper, "first");
    }
};

TEST_F(StoreTest, EachChangeGetsAFreshLinkAndOnlyCurrentAndPreviousStay)
{
    WallpaperStore store(data);
    EXPECT_FALSE(store.current());

    std::vector<fs::path> fresh;
    // Each round renames a new file over the picture, so every link the store makes points at a
    // different inode holding different content.
    for (const char* content : {"first", "second", "third"}) {
        replaceFile(wallpaper, content);
        fresh.push_back(store.prepare(wallpaper));
        EXPECT_EQ(inodeOf(fresh.back()), inodeOf(wallpaper)) << "a hard link, not a copy";
        store.commit(fresh.back());
        EXPECT_EQ(store.current(), fresh.back());
    }
    EXPECT_EQ(std::set<fs::path>(fresh.begin(), fresh.end()).size(), 3u) << "every name is new";
    // After three commits the first link is gone; only the last two stay, beside the current
    // record and the lock file.
    EXPECT_EQ(namesIn(data),
              (std::set<std::string>{"current", "lock", fresh[1].filename().string(), fresh[2].filename().string()}));
    // The links keep what the desktop was given, whatever happens to kelvanor.bmp.
    EXPECT_EQ(readFile(fresh[1]), "second");
    EXPECT_EQ(readFile(fresh[2]), "third");
}

TEST_F(StoreTest, ARefusedFileGoesButTheCurrentOneNeverDoes)
{
    WallpaperStore store(data);
    const fs::path shown = store.prepare(wallpaper);
    store.commit(shown);

    const fs::path refused = store.prepare(wallpaper);
    // A prepared link that was never committed is deleted by discard.
    store.discard(refused);
    EXPECT_FALSE(fs::exists(refused));
    // Discarding the committed file leaves it in place, because the current record still names it.
    store.discard(shown);
    EXPECT_TRUE(fs::exists(shown));
    EXPECT_EQ(store.current(), shown);
    // Numbers go on after the highest one there, never reusing a shown name.
    EXPECT_NE(store.prepare(wallpaper), shown);
}

TEST_F(StoreTest, CopiesAcrossFileSystems)
{
    const fs::path shm = "/dev/shm";
    struct stat here {}, there {};
    // The comma expression fills `here` before the devices are compared; the test skips when
    // /dev/shm is missing or sits on the same device as the picture folder, where a hard link
    // would work.
    if (::stat(shm.c_str(), &there) != 0 || (::stat(pictures.c_str(), &here), here.st_dev == there.st_dev))
        GTEST_SKIP() << "no second file system at /dev/shm";
    QTemporaryDir other(QString::fromStdString((shm / "kelvanor-test-XXXXXX").string()));
    ASSERT_TRUE(other.isValid());
    WallpaperStore store(fs::path(other.path().toStdString()) / "kelvanor");

    const fs::path fresh = store.prepare(wallpaper);
    EXPECT_EQ(readFile(fresh), "first");
    // A different inode shows prepare copied the file instead of linking it.
    EXPECT_NE(inodeOf(fresh), inodeOf(wallpaper));
    store.commit(fresh);
    EXPECT_EQ(namesIn(store.folder()), (std::set<std::string>{"current", "lock", fresh.filename().string()}))
        << "no temporary copy is left behind";
}

TEST_F(StoreTest, WhatACrashLeftBehindGoesAtTheNextChange)
{
    fs::create_directories(data);
    // The cases check that "current." followed by six letters and digits, and a
    // ".kelvanor-<n>.tmp" name, are removed, while five or seven characters, a '-', "tmp" or an
    // unrelated name stay.
    const std::pair<const char*, bool> leftovers[] = {
        {"current.Ab3xY9", true},  // the record being replaced
        {".kelvanor-7.tmp", true}, // a copy under way
        {"current.Ab3xY", false},  {"current.Ab3xY9z", false}, {"current.Ab-xY9", false},
        {"current.tmp", false},    {"notes.txt", false},
    };
    for (const auto& [name, removed] : leftovers)
        writeFile(data / name, "crash");

    WallpaperStore store(data);
    // prepare triggers the cleanup; discarding the new link right away leaves only the leftovers
    // to judge.
    store.discard(store.prepare(wallpaper));
    for (const auto& [name, removed] : leftovers)
        EXPECT_NE(fs::exists(data / name), removed) << name;
}

TEST_F(StoreTest, TwoProgramsTakeTurnsSoTheCurrentFileStays)
{
    // The other program has prepared its file and is still handing it to the desktop.
    int prepared[2];
    // The pipe lets the parent wait until the child has prepared its file, so the parent's prepare
    // always starts second.
    ASSERT_EQ(::pipe(prepared), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WallpaperStore store(data);
        const fs::path fresh = store.prepare(wallpaper);
        const bool told = ::write(prepared[1], "p", 1) == 1;
        ::usleep(300 * 1000);
        store.commit(fresh);
        ::_exit(told ? 0 : 1);
    }
    char done = 0;
    ASSERT_EQ(::read(prepared[0], &done, 1), 1);
    WallpaperStore store(data);
    const fs::path fresh = store.prepare(wallpaper);
    store.commit(fresh);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(prepared[0]);
    ::close(prepared[1]);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The later change is the current one, and the file it names is there.
    EXPECT_EQ(store.current(), fresh);
    // Both changes' files survive: the child's is the previous one and the parent's the current
    // one.
    EXPECT_EQ(namesIn(data).size(), 4u) << "current, lock, this change's file and the other's";
}

TEST_F(StoreTest, AMissingFileIsAGermanError)
{
    WallpaperStore store(data);
    try {
        store.prepare(pictures / "fehlt.bmp");
        FAIL() << "no error";
    } catch (const Error& error) {
        // The message puts the full path between "Datei" and the German reason.
        EXPECT_EQ(std::string(error.what()), "Datei " + (pictures / "fehlt.bmp").string() + " kann nicht geöffnet werden");
    }
}

// Records what it is asked to show; refuses when told to.
struct FakeBackend : DesktopBackend {
    // Returned by persists(); false models a desktop that forgets the picture at logout.
    bool keeps = true;
    // A non-empty text makes apply, and so applySpanned, throw Error with it.
    std::string refusal;
    // Points into the fixture; it must be set before apply runs, or the push_back dereferences
    // null.
    std::vector<std::string>* shown = nullptr;
    Monitors kind = Monitors::PrimaryOnly;
    std::vector<std::vector<MonitorPicture>>* shownEach = nullptr;
    // Counts applySpanned calls, so tests can tell a spanned picture from a plain one in shown.
    int spanned = 0;

    std::string name() const override { return "Test"; }
    std::string method() const override { return "Probe"; }
    bool persists() const override { return keeps; }
    void apply(const std::string& path) override
    {
        if (!refusal.empty())
            throw Error(refusal);
        shown->push_back(path);
    }
    Monitors monitors() const override { return kind; }
    void applyEach(const std::vector<MonitorPicture>& pictures) override { shownEach->push_back(pictures); }
    void applySpanned(const std::string& path) override
    {
        ++spanned;
        // Going through apply records the spanned picture in shown and obeys the refusal too.
        apply(path);
    }
};

class InstallerTest : public StoreTest {
protected:
    // These vectors live in the fixture, so they outlive each installer and collect calls across
    // several installers in one test.
    std::vector<std::string> shown;
    std::vector<std::vector<MonitorPicture>> shownEach;
    // Points into the backend the installer last made owns; it is valid only while that installer
    // lives.
    FakeBackend* backend_ = nullptr;

    DesktopWallpaperInstaller makeInstaller(bool keeps, const std::string& refusal = {},
                                            DesktopBackend::Monitors kind = DesktopBackend::Monitors::PrimaryOnly)
    {
        auto backend = std::make_unique<FakeBackend>();
        backend->keeps = keeps;
        backend->refusal = refusal;
        backend->shown = &shown;
        backend->kind = kind;
        backend->shownEach = &shownEach;
        backend_ = backend.get();
        // Both the backend and a store over the same data folder move into the installer.
        return DesktopWallpaperInstaller(std::move(backend), std::make_unique<WallpaperStore>(data));
    }
};

TEST_F(InstallerTest, HandsTheDesktopTheFreshName)
{
    DesktopWallpaperInstaller installer = makeInstaller(true);
    const InstallOutcome outcome = installer.install(wallpaper.string(), wallpaper.string());
    EXPECT_TRUE(outcome.installed);
    EXPECT_TRUE(outcome.persists);
    EXPECT_EQ(outcome.desktop, "Test");
    EXPECT_EQ(outcome.problem, "");
    ASSERT_EQ(shown.size(), 1u);
    // A new store over the same folder reads the current record from disk, which shows commit
    // wrote it there.
    EXPECT_EQ(shown[0], WallpaperStore(data).current()->string());

    // A desktop that keeps the setting itself needs nothing at the next start.
    const InstallOutcome restored = makeInstaller(true).restoreLastWallpaper();
    EXPECT_FALSE(restored.installed);
    EXPECT_EQ(restored.problem, "");
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(InstallerTest, TheStoreTakesTheUsersOwnCopyNotWhatThePictureFolderNamesNow)
{
    // Another user who shares the picture folder has replaced kelvanor.bmp since the render.
    const fs::path own = fs::path(temp.path().toStdString()) / "own.bmp";
    writeFile(own, "mine");
    replaceFile(wallpaper, "his");
    // The second argument is the file the store takes; the first only names the picture-folder
    // file, which here holds another content.
    EXPECT_TRUE(makeInstaller(true).install(wallpaper.string(), own.string()).installed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(readFile(shown[0]), "mine");
}

TEST_F(InstallerTest, AFailureIsReportedInGermanAndKeepsWhatIsShown)
{
    makeInstaller(true).install(wallpaper.string(), wallpaper.string());
    const fs::path before = *WallpaperStore(data).current();

    // The backend's refusal text is wrapped in the German prefix shown in the expected problem.
    const InstallOutcome outcome = makeInstaller(true, "Plasma antwortet nicht.")
        .install(wallpaper.string(), wallpaper.string());
    EXPECT_FALSE(outcome.installed);
    EXPECT_EQ(outcome.problem, "Das Hintergrundbild konnte nicht gesetzt werden: Plasma antwortet nicht.");
    EXPECT_EQ(WallpaperStore(data).current(), before);
    // A refused install removes its prepared file and leaves the current record and its file
    // alone.
    EXPECT_EQ(namesIn(data), (std::set<std::string>{"current", "lock", before.filename().string()}));

    // A missing source file fails in prepare, before the backend is called, and its German message
    // reaches the problem text.
    const InstallOutcome missing = makeInstaller(true)
        .install((pictures / "fehlt.bmp").string(), (pictures / "fehlt.bmp").string());
    EXPECT_FALSE(missing.installed);
    EXPECT_NE(missing.problem.find("kann nicht geöffnet werden"), std::string::npos);
}

TEST_F(InstallerTest, ARuntimeOnlyDesktopShowsTheLastPictureAgainAtTheNextStart)
{
    const InstallOutcome outcome = makeInstaller(false).install(wallpaper.string(), wallpaper.string());
    EXPECT_TRUE(outcome.installed);
    EXPECT_FALSE(outcome.persists);

    // The stored link still holds "first" after the picture is replaced, because the replacement
    // got a new inode.
    replaceFile(wallpaper, "changed since");
    const InstallOutcome restored = makeInstaller(false).restoreLastWallpaper();
    EXPECT_TRUE(restored.installed);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(readFile(shown[1]), "first");
}

TEST_F(InstallerTest, DescribesTheDesktopAndHowLongThePictureStays)
{
    EXPECT_EQ(makeInstaller(true).description(), "Test: Probe");
    // A runtime-only desktop gets a note after the method, separated by a semicolon.
    EXPECT_EQ(makeInstaller(false).description(),
              "Test: Probe; gilt nur bis zum Abmelden, Kelvanor setzt es beim Start erneut");
}

// That the desktop forgets the picture at logout is said once for the user,
// whichever comes first, and again only when the restore at a start fails.
TEST_F(InstallerTest, ARuntimeOnlyDesktopIsNotedOncePerUserAndWhenTheRestoreFails)
{
    const std::string note =
        "Diese Arbeitsfläche vergisst das Hintergrundbild beim Abmelden; Kelvanor setzt es beim nächsten Start erneut.";
    const std::string failed = "Diese Arbeitsfläche hat das Hintergrundbild beim Abmelden vergessen, und Kelvanor "
                               "konnte es nicht erneut setzen: kein X-Server";
    // Change installs, Start restores, and FailingStart restores through a backend that refuses
    // with "kein X-Server".
    enum Step { Change, Start, FailingStart };
    struct Case {
        const char* name;
        std::vector<std::pair<Step, std::string>> steps; // and the problem each reports
    };
    const Case cases[] = {
        {"first change, then starts and changes",
         {{Change, note}, {Start, ""}, {Change, ""}, {Start, ""}, {FailingStart, failed}, {Start, ""}}},
        {"a data folder from before the note, first a start",
         {{Start, note}, {Change, ""}, {Start, ""}}},
        {"failing start first", {{FailingStart, failed}, {FailingStart, failed}, {Start, note}, {Start, ""}}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        // The setup install uses a persisting backend, so there is a picture to restore but the
        // runtime-only note has not been given yet. In the third case two failing starts each
        // report the failure, the first good start then gives the note, and the next start reports
        // nothing.
        makeInstaller(true).install(wallpaper.string(), wallpaper.string()); // a picture to restore, no note
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto& [step, problem] = c.steps[i];
            // Each step builds a new installer over the same data folder, so whether the note was
            // given must be kept on disk, not in memory.
            const InstallOutcome outcome = step == Change  ? makeInstaller(false)
                .install(wallpaper.string(), wallpaper.string())
                                           : step == Start ? makeInstaller(false).restoreLastWallpaper()
                                                           : makeInstaller(false, "kein X-Server").restoreLastWallpaper();
            // Only a failing start is expected to leave the picture uninstalled.
            EXPECT_EQ(outcome.installed, step != FailingStart) << c.name << ", step " << i;
            EXPECT_EQ(outcome.problem, problem) << c.name << ", step " << i;
        }
    }
}

TEST_F(InstallerTest, NothingToRestoreBeforeTheFirstChange)
{
    // With no current record there is nothing to show; this is not treated as a problem.
    const InstallOutcome restored = makeInstaller(false).restoreLastWallpaper();
    EXPECT_FALSE(restored.installed);
    EXPECT_EQ(restored.problem, "");
    EXPECT_TRUE(shown.empty());
}

// Two monitors, the primary one on the right and lower: each one's own picture.
class SeveralMonitors : public InstallerTest {
protected:
    const test::Rgb red{200, 30, 40}, blue{20, 40, 210};
    fs::path own = data.parent_path() / "wallpaper.bmp";
    std::vector<MonitorPicture> pictures;

    void SetUp() override
    {
        InstallerTest::SetUp();
        fs::create_directories(data);
        const fs::path left = data.parent_path() / "monitor-1.bmp";
        test::writeSolidBmp(own.string(), 8, 6, red);
        test::writeSolidBmp(left.string(), 4, 8, blue);
        // Monitor A is the primary, 8 by 6 at (4,3); monitor B is 4 by 8 at (0,0).
        pictures = {{{"A", {8, 6}, {4, 3, 8, 6}, true}, own.string()}, {{"B", {4, 8}, {0, 0, 4, 8}, false}, left.string()}};
    }
};

TEST_F(SeveralMonitors, ADesktopWithOnePictureGetsTheBoundingBoxWithEachPictureInItsPart)
{
    DesktopWallpaperInstaller installer = makeInstaller(false, {}, DesktopBackend::Monitors::Spanned);
    EXPECT_TRUE(installer.takesSeveralMonitors());
    const InstallOutcome outcome = installer.installEach(wallpaper.string(), pictures);
    EXPECT_TRUE(outcome.installed) << outcome.problem;
    ASSERT_EQ(shown.size(), 1u);
    // A Spanned desktop is called once through applySpanned, which also records the combined
    // picture in shown.
    EXPECT_EQ(backend_->spanned, 1);
    EXPECT_EQ(shown[0], WallpaperStore(data).current()->string()) << "under a fresh name, shown again at a start";

    struct Pixel {
        int x, y;
        test::Rgb expected;
    } pixels[] = {{0, 0, blue}, {3, 7, blue}, {4, 3, red}, {11, 8, red}, {4, 0, {0, 0, 0}}, {11, 2, {0, 0, 0}}};
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << ',' << p.y);
        int width = 0, height = 0;
        test::Rgb got{};
        ASSERT_TRUE(test::readBmp24Pixel(shown[0], p.x, p.y, width, height, got));
        EXPECT_EQ(QSize(width, height), QSize(12, 9));
        EXPECT_EQ(std::tie(got.r, got.g, got.b), std::tie(p.expected.r, p.expected.g, p.expected.b));
    }
}

TEST_F(SeveralMonitors, ADesktopWithAPicturePerMonitorGetsEachOwnPicture)
{
    const InstallOutcome outcome =
        makeInstaller(false, {}, DesktopBackend::Monitors::EachOwn).installEach(wallpaper.string(), pictures);
    EXPECT_TRUE(outcome.installed);
    ASSERT_EQ(shownEach.size(), 1u);
    EXPECT_EQ(shownEach[0].size(), 2u);
    // The second monitor's entry keeps the path of its own picture.
    EXPECT_EQ(shownEach[0][1].path, pictures[1].path);
    EXPECT_TRUE(shown.empty());
    // The store still records a single picture, the primary's, for a restore at the next start.
    EXPECT_EQ(readFile(*WallpaperStore(data).current()), readFile(own)) << "the primary's, for the next start";
}

TEST_F(SeveralMonitors, ADesktopWithoutEitherWayShowsThePrimarysPictureAsBefore)
{
    DesktopWallpaperInstaller installer = makeInstaller(false);
    // With PrimaryOnly the installer does not ask for per-monitor pictures.
    EXPECT_FALSE(installer.takesSeveralMonitors()) << "the other renders would be wasted";
    EXPECT_TRUE(installer.installEach(wallpaper.string(), pictures).installed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(readFile(shown[0]), readFile(own));
    // Only the primary's picture goes through plain apply; applySpanned is never called.
    EXPECT_EQ(backend_->spanned, 0);
}

TEST_F(SeveralMonitors, AMonitorsPictureThatCannotBeReadIsReportedAndNothingShown)
{
    // Removing B's picture makes combining the pictures fail before anything reaches the backend.
    fs::remove(pictures[1].path);
    const InstallOutcome outcome =
        makeInstaller(false, {}, DesktopBackend::Monitors::Spanned).installEach(wallpaper.string(), pictures);
    EXPECT_FALSE(outcome.installed);
    EXPECT_NE(outcome.problem.find("Das Hintergrundbild konnte nicht gesetzt werden: "), std::string::npos);
    // The problem names the unreadable file, so the user can tell which monitor's picture failed.
    EXPECT_NE(outcome.problem.find("monitor-1.bmp"), std::string::npos) << outcome.problem;
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace kelvanor
