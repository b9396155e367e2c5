// Whole-file writes: what a crash left behind goes, what anyone else holds
// stays; links that others planted are not written through; a lock that
// another holds is waited for only so long.

#include "Files.h"
#include "TerminationSignals.h"
#include "TestFiles.h"
#include "TestProcesses.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#endif
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <thread>
#include <vector>

using namespace kelvanor;
using test::HoldingProcess;

namespace {

namespace fs = std::filesystem;

// One way the program writes a whole file; the temporary-file test runs once for each writer in
// the table below.
struct Writer {
    const char* name;
    const char* target;
    std::function<bool(const std::string&)> write; // true when the target was written
};

// The settings file goes through replaceWholeFile; the wallpaper file is written at offset 0 and
// committed, and its lambda returns true, leaving the content check to show the write took effect.
const Writer writers[] = {
    {"settings file", "Kelvanor.ini", [](const std::string& path) { return replaceWholeFile(path, "new"); }},
    {"wallpaper file", "kelvanor.bmp",
     [](const std::string& path) {
         AtomicOutputFile file(path);
         file.writeAt(0, "new", 3);
         file.commit();
         return true;
     }},
};

#ifndef _WIN32 // leftovers held by flock() and links in their place are POSIX's; the Windows writes are tested in tests/windows
// A name as the program gives its temporary files.
std::string temporaryName(const std::string& target, const std::string& tag)
{
    // For example, target "Kelvanor.ini" with tag "123-0" gives
    // ".Kelvanor.ini.kelvanor-123-0.tmp".
    return "." + target + ".kelvanor-" + tag + ".tmp";
}

// Users that need no entry in the user database.
constexpr uid_t anna = 4711, bernd = 4712;
// Each user has a group of their own; sharedGroup owns the folders that both may write.
constexpr gid_t annasGroup = 4711, berndsGroup = 4712, sharedGroup = 4700;

TEST(TemporaryFiles, AWriteRemovesOnlyTheUsersLeftoversWhoseWriterIsGone)
{
    // gone is the id of a process that has ended and running that of one kept alive. Leftovers
    // tagged with them therefore differ only in whether their writer still exists.
    const std::string gone = std::to_string(test::endedProcessId());
    HoldingProcess runningWriter([] {});
    const std::string running = std::to_string(runningWriter.pid());
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        const std::string target = folder + writer.target;
        const std::string name = writer.target;
        test::writeFile(target, "old");

        // How a file of the folder is held, if at all.
        using Hold = std::function<void(const std::string&)>;
        // An empty Hold leaves the file unheld.
        const Hold none;
        struct Leftover {
            std::string name;
            bool removed;
            Hold hold;
        };
        // The descriptor is not closed, so the file stays open in the holding process.
        const Hold openElsewhere = [](const std::string& path) { ::open(path.c_str(), O_RDONLY | O_CLOEXEC); };
        // lockf can only place its lock through a descriptor open for writing, hence O_RDWR.
        const Hold lockedWithLockf = [](const std::string& path) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            ::lockf(fd, F_LOCK, 0);
        };
        // flock, unlike lockf, takes an exclusive lock through a read-only descriptor.
        const Hold lockedWithFlock = [](const std::string& path) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ::flock(fd, LOCK_EX);
        };
        // Only exact names are expected to go: a gone writer's id and a counter of 0 to 99 with no
        // leading zero, and nothing held. Names with "-100", "-00", a zero-led id, a missing part,
        // an extra suffix or another target must stay, as must the running writer's file and the
        // three held ones.
        std::vector<Leftover> leftovers = {
            {temporaryName(name, gone + "-0"), true, none},
            {temporaryName(name, gone + "-99"), true, none},
            {temporaryName(name, running + "-0"), false, none},
            {temporaryName(name, gone + "-1"), false, openElsewhere},
            {temporaryName(name, gone + "-2"), false, lockedWithLockf},
            {temporaryName(name, gone + "-3"), false, lockedWithFlock},
            // The user's own files that only look alike.
            {name + "." + gone + "-0.tmp", false, none},
            {name + ".2024-12.tmp", false, none},
            {name + ".k3x9a0bq7z.tmp", false, none},
            {temporaryName(name, gone + "-100"), false, none},
            {temporaryName(name, "0" + gone + "-0"), false, none},
            {temporaryName(name, gone + "-00"), false, none},
            {temporaryName(name, gone + "-0") + ".old", false, none},
            {temporaryName(name, "-0"), false, none},
            {temporaryName(name, "0-0"), false, none},
            {temporaryName(name, gone), false, none},
            {temporaryName("other.ini", gone + "-0"), false, none},
        };
        for (const Leftover& leftover : leftovers)
            test::writeFile(folder + leftover.name, "crash");
        // The holding processes are stored for the whole iteration, so they still hold their files
        // while the write runs.
        std::vector<std::unique_ptr<HoldingProcess>> holding;
        for (const Leftover& leftover : leftovers) {
            if (leftover.hold)
                holding.push_back(std::make_unique<HoldingProcess>([&] { leftover.hold(folder + leftover.name); }));
        }
        // Names of ours that are no files: a folder, a link.
        const std::string aFolder = folder + temporaryName(name, gone + "-5");
        const std::string aLink = folder + temporaryName(name, gone + "-6");
        fs::create_directory(aFolder);
        fs::create_symlink(target, aLink);
        // A co-user's leftover in a shared folder.
        const std::string coUsers = folder + temporaryName(name, gone + "-7");
        // Only root can give a file to bernd; otherwise this case is left out.
        if (::geteuid() == 0) {
            test::writeFile(coUsers, "his");
            ASSERT_EQ(::chown(coUsers.c_str(), bernd, berndsGroup), 0);
        }

        ASSERT_TRUE(writer.write(target));

        EXPECT_EQ(test::readFile(target), "new");
        for (const Leftover& leftover : leftovers)
            EXPECT_NE(fs::exists(folder + leftover.name), leftover.removed) << leftover.name;
        EXPECT_TRUE(fs::is_directory(aFolder));
        // The link itself must remain; its target already reads "new", which shows it was replaced
        // in place.
        EXPECT_TRUE(fs::is_symlink(aLink));
        if (::geteuid() == 0) {
            // The co-user's leftover keeps its content even though its writer is gone.
            EXPECT_EQ(test::readFile(coUsers), "his");
        }
    }
}

TEST(LinksForWriting, OnlyLinksNoCoUserCanHavePlantedAreFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the links of other users";
    // anna writes "anna.xls" in a folder; the link there points at her own file.
    struct Case {
        const char* name;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    // A link is followed when its owner is anna or root, or when only its folder's owner can write
    // the folder (mode 0755). A bernd-owned link in a folder others can write, whether sticky
    // world-writable or group-writable for the shared group, is refused.
    const Case cases[] = {
        {"her own link in a shared sticky folder", 0, 01777, anna, true},
        {"root's link in a shared sticky folder", 0, 01777, 0, true},
        {"a co-user's link in a shared sticky folder", 0, 01777, bernd, false},
        {"a co-user's link in a shared group folder", 0, 02775, bernd, false},
        {"a co-user's link in her group folder", anna, 02775, bernd, false},
        {"a co-user's link in a folder only she can write", anna, 0755, bernd, true},
        {"a co-user's link in a folder only root can write", 0, 0755, bernd, true},
    };
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ::chmod(base.c_str(), 0755);
    const std::string hers = base + "/home/.bashrc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is reset and handed back to anna in every case, because a followed case has
        // changed it to "log".
        test::writeFile(hers, "mine");
        test::giveTree(base + "/home", anna);
        const std::string folder = base + "/" + c.name;
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, sharedGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string link = folder + "/anna.xls";
        fs::create_symlink(hers, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, sharedGroup), 0);

        // The write runs as anna with her own group and the shared group, and must succeed exactly
        // when the link is to be followed.
        EXPECT_EQ(test::asUser(anna, {annasGroup, sharedGroup}, [&] { return replaceWholeFile(link, "log"); }),
                  c.followed);

        EXPECT_EQ(test::readFile(hers), c.followed ? "log" : "mine");
        // Whether the write went through the link or was refused, the link itself is never
        // replaced.
        EXPECT_TRUE(fs::is_symlink(link));
    }

    // A chain is followed only when each of its links may be.
    const std::string shared = base + "/a co-user's link in a shared sticky folder";
    const std::string own = base + "/her own link in a shared sticky folder";
    fs::remove(own + "/anna.xls");
    // anna's own link now leads to bernd's link, which alone would be refused, so the whole chain
    // must be refused.
    fs::create_symlink(shared + "/anna.xls", own + "/anna.xls");
    ASSERT_EQ(::lchown((own + "/anna.xls").c_str(), anna, annasGroup), 0);
    test::writeFile(hers, "mine");
    test::giveTree(base + "/home", anna);
    EXPECT_FALSE(test::asUser(anna, {annasGroup, sharedGroup}, [&] { return replaceWholeFile(own + "/anna.xls", "log"); }));
    EXPECT_EQ(test::readFile(hers), "mine");
}

TEST(FolderLocks, OneHiddenLockServesEveryFileOfAFolder)
{
    for (const char* name : {"Kelvanor.ini", "anna.xls", "anna.txt"})
        EXPECT_EQ(folderLockPath("/home/anna/.config/kelvanor/" + std::string(name)),
                  "/home/anna/.config/kelvanor/.kelvanor.lock");
    // A bare file name gets its lock in the current folder, written with a "./" prefix.
    EXPECT_EQ(folderLockPath("Kelvanor.ini"), "./.kelvanor.lock");
}

TEST(FolderLocks, ALockHeldByAnotherIsWaitedForOnlySoLong)
{
    QTemporaryDir dir;
    const std::string lockPath = dir.path().toStdString() + "/.kelvanor.lock";
    // Another process holds the lock for the whole test.
    const auto holder = test::holdingLock(lockPath);
    for (const FileLock::Kind kind : {FileLock::Exclusive, FileLock::SharedIfPresent}) {
        const FileLock lock(lockPath, kind);
        // locked() must report failure while the holder is still running, which shows the wait
        // gave up at its limit.
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(holder->running()) << "waited until the holder was gone";
    }
}

TEST(FolderLocks, OnlyAUserWhoMayWriteTheFolderCanHoldItsLock)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the locks of two users";
    // anna's folder, which bernd may read; its lock file readable by all, as
    // older programs made it.
    QTemporaryDir dir;
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string folder = dir.path().toStdString() + "/anna";
    const std::string lockPath = folder + "/.kelvanor.lock";
    // The lock file already exists and is readable by bernd before anna takes the lock.
    test::writeFile(lockPath, "");
    ::chmod(lockPath.c_str(), 0644);
    test::giveTree(folder, anna);
    // Supplementary groups and the group id are dropped before the user id, because once setresuid
    // gives up root they can no longer be changed.
    const auto becomeBernd = [] {
        const gid_t group = berndsGroup;
        return ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0
            && ::setresuid(bernd, bernd, bernd) == 0;
    };
    // The zero l_start and l_len from value-initialization make the lock cover the whole file.
    const auto exclusive = [] {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        return whole;
    };

    // A descriptor open only for reading cannot take the lock that shuts writers out.
    EXPECT_TRUE(test::asUser(bernd, {berndsGroup}, [&] {
        const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock whole = exclusive();
        // A write lock through a read-only descriptor fails with EBADF, so bernd cannot take that
        // kind of lock.
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) != 0 && errno == EBADF;
    }));
    // Whatever bernd holds of it, anna saves.
    HoldingProcess reader([&] {
        if (!becomeBernd())
            return;
        const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(fd, LOCK_EX);
        struct flock whole = exclusive();
        ::fcntl(fd, F_OFD_SETLK, &whole);
    });
    // anna still gets the lock while bernd's process keeps running with whatever it holds.
    EXPECT_TRUE(test::asUser(anna, {annasGroup}, [&] { return FileLock(lockPath).locked(); }));
    EXPECT_TRUE(reader.running());
    // And from then on he cannot even open it.
    struct stat status {};
    ASSERT_EQ(::stat(lockPath.c_str(), &status), 0);
    // Masking with 07777 keeps only the permission bits; after anna's lock the file is readable by
    // her alone.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_FALSE(test::asUser(bernd, {berndsGroup}, [&] { return ::open(lockPath.c_str(), O_RDONLY) >= 0; }));
}

TEST(FolderLocks, AnEndRequestEndsTheWaitAtOnce)
{
    QTemporaryDir dir;
    const std::string lockPath = dir.path().toStdString() + "/.kelvanor.lock";
    const auto holder = test::holdingLock(lockPath);
    // In a process of its own: the end request stays for the rest of a process.
    const auto signalledWait = [&] {
        int argc = 1;
        char name[] = "whole_file_test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        quitOnTerminationSignals();
        const auto start = std::chrono::steady_clock::now();
        // The signal arrives 100 ms into the wait, while the lock is still held elsewhere.
        std::thread signaller([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(::getpid(), SIGTERM);
        });
        const bool locked = FileLock(lockPath).locked();
        const auto waited = std::chrono::steady_clock::now() - start;
        signaller.join();
        // A wait shorter than maxWaitMilliseconds, with endRequested set and no lock taken, shows
        // the signal ended the wait rather than the time limit.
        return !locked && endRequested()
            && waited < std::chrono::milliseconds(FileLock::maxWaitMilliseconds);
    };
    EXPECT_TRUE(test::inOwnProcess(signalledWait));
    // The holder still runs, so the wait did not end because the lock was released.
    EXPECT_TRUE(holder->running());
}

#endif

} // namespace
