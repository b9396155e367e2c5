// Whole-file writes: what a crash left behind goes, what anyone else holds stays.

#include "TestFiles.h"
#include "WholeFile.h"
#include "image/Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#endif
#include <filesystem>
#include <functional>
#ifndef _WIN32
#include <sys/file.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kelvanor;

namespace {

namespace fs = std::filesystem;

struct Writer {
    const char* name;
    const char* target;
    std::function<bool(const std::string&)> write; // true when the target was written
};

#ifndef _WIN32 // leftovers held by flock() and links in their place are POSIX's; the Windows writes are tested in tests/windows
TEST(TemporaryFiles, AWriteRemovesOnlyItsTargetsLeftoversThatNobodyHolds)
{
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
    struct Leftover {
        const char* suffix; // after the target's name
        bool removed;
    };
    const Leftover leftovers[] = {
        {".4242-0.tmp", true},       {".1-17.tmp", true},       {".k3x9a0bq7z.tmp", true},
        {".bak.tmp", false},         {".1-0.tmp.old", false},   {".-1.tmp", false},
        {".1-.tmp", false},          {".1-2-3.tmp", false},     {".K3X9A0BQ7Z.tmp", false},
        {".k3x9a0bq7.tmp", false},   {".tmp", false},           {"-1-0.tmp", false},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        const std::string target = folder + writer.target;
        test::writeFile(target, "old");
        for (const Leftover& leftover : leftovers)
            test::writeFile(target + leftover.suffix, "crash");
        test::writeFile(folder + "other.ini.1-0.tmp", "another target's");
        // Names of ours that are no leftover: one being written, a folder, a link.
        const std::string held = target + ".77-0.tmp";
        test::writeFile(held, "being written");
        const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        fs::create_directory(target + ".5-0.tmp");
        fs::create_symlink(target, target + ".6-0.tmp");

        ASSERT_TRUE(writer.write(target));

        EXPECT_EQ(test::readFile(target), "new");
        for (const Leftover& leftover : leftovers)
            EXPECT_NE(fs::exists(target + leftover.suffix), leftover.removed) << leftover.suffix;
        EXPECT_TRUE(fs::exists(folder + "other.ini.1-0.tmp"));
        EXPECT_EQ(test::readFile(held), "being written");
        EXPECT_TRUE(fs::is_directory(target + ".5-0.tmp"));
        EXPECT_TRUE(fs::is_symlink(target + ".6-0.tmp"));
        ::close(holder);
    }
}
#endif

} // namespace
