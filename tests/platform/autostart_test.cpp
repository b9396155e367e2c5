/*
 * Tests the autostart entry that is written under a temporary config folder: it is created,
 * replaced by a second enable, removed by disable, and failures come out as Error messages. Each
 * test gets a fresh temporary directory, and its canonical path plus "/config" is the config
 * folder that all expected paths and messages are built from. errorOf turns a thrown Error into
 * its text, so failures compare as strings. The quoting tests read the Exec and TryExec lines of
 * the entry text directly, without touching the disk.
 */
#include "Autostart.h"
#include "Error.h"
#include "TestFiles.h"
#include "TestProcesses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvanor;
using namespace kelvanor::test;

namespace {

class Autostart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        config_ = QDir(tmp_.path()).canonicalPath().toStdString() + "/config";
    }
    std::string entry() const { return autostartEntryPath(config_); }
    // The message of the Error that the call throws, empty when none.
    template <typename Call>
    static std::string errorOf(Call call)
    {
        try {
            call();
        } catch (const Error& e) {
            return e.what();
        }
        // Reached only when the call returns normally; exceptions other than Error are not caught
        // here and fail the test.
        return {};
    }

    QTemporaryDir tmp_;
    std::string config_;
};

TEST_F(Autostart, OnWritesADelayedEntryAndOffRemovesIt)
{
    enableAutostart(config_, "/usr/bin/kelvanor");
    const std::string text = readFile(entry());
    EXPECT_EQ(entry(), config_ + "/autostart/kelvanor.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=/usr/bin/kelvanor\n",
                             "\nX-GNOME-Autostart-Delay=5\n", "\nX-KDE-autostart-after=panel\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("sleep"), std::string::npos);
    // The folder must be private: masking with 07777 keeps the special bits as well as the
    // permission bits, so a sticky or setuid bit would also fail.
    struct stat info {};
    ASSERT_EQ(::stat((config_ + "/autostart").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    enableAutostart(config_, "/opt/k/kelvanor"); // again: replaced, not doubled
    EXPECT_NE(readFile(entry()).find("\nExec=/opt/k/kelvanor\n"), std::string::npos);

    disableAutostart(config_);
    EXPECT_FALSE(fileExists(entry()));
    EXPECT_EQ(errorOf([&] { disableAutostart(config_); }), "") << "off twice is no error";
}

TEST_F(Autostart, ProgramPathIsQuotedForTheExecKey)
{
    // In the entry text a space forces double quotes, % becomes %%, each of $, " and ` gets two
    // backslashes before it, a backslash becomes four and a newline becomes backslash-n.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/kelvanor", "/usr/bin/kelvanor"},
        {"/home/anna/Mein Kelvanor/kelvanor", "\"/home/anna/Mein Kelvanor/kelvanor\""},
        {"/a/100%/k", "\"/a/100%%/k\""},
        {"/a/$x\"`/k", "\"/a/\\\\$x\\\\\"\\\\`/k\""},
        {"/a\\b/k", "\"/a\\\\\\\\b/k\""},
        {"/a\nb/k", "\"/a\\nb/k\""},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_NE(autostartEntry(program).find("\nExec=" + std::string(exec) + "\n"), std::string::npos) << program;
}

// A removed program leaves its entry behind in the user's folder: TryExec makes
// the session skip it instead of failing to start it at every logon.
TEST_F(Autostart, EntryIsSkippedOnceTheProgramIsGone)
{
    // TryExec is never quoted and keeps $, ", ` and % as they are; only a backslash is doubled,
    // and a newline or tab becomes \n or \t.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/kelvanor", "/usr/bin/kelvanor"},
        {"/home/anna/Mein Kelvanor/kelvanor", "/home/anna/Mein Kelvanor/kelvanor"},
        {"/a/$x\"`100%/k", "/a/$x\"`100%/k"},
        {"/a\\b/k", "/a\\\\b/k"},
        {"/a\nb\tc/k", "/a\\nb\\tc/k"},
        {"kelvanor", "kelvanor"},
    };
    for (const auto& [program, tryExec] : cases)
        EXPECT_NE(autostartEntry(program).find("\nTryExec=" + std::string(tryExec) + "\n"), std::string::npos)
            << program;
}

TEST_F(Autostart, ConfigFolderThatCannotBeCreated)
{
    // A plain file stands where the config folder belongs, so the autostart folder under it cannot
    // be made; the message ends in a slash.
    writeFile(config_, "a file where the folder belongs");
    EXPECT_EQ(errorOf([&] { enableAutostart(config_, "/usr/bin/kelvanor"); }),
              "Ordner " + config_ + "/autostart/ kann nicht erstellt werden");
}

TEST_F(Autostart, ReadOnlyFolderKeepsTheEntry)
{
    enableAutostart(config_, "/usr/bin/kelvanor");
    const std::string before = readFile(entry());
    // With the folder at 0500 (read and search but no write), both replacing and removing the
    // entry must fail, each with its own message.
    const auto refused = [&] {
        return errorOf([&] { enableAutostart(config_, "/opt/kelvanor"); })
            == "Datei " + entry() + " kann nicht erstellt werden"
            && errorOf([&] { disableAutostart(config_); }) == "Datei " + entry() + " kann nicht gelöscht werden";
    };
    ::chmod((config_ + "/autostart").c_str(), 0500);
    if (::geteuid() == 0) {
        // Root ignores file modes: the owner of the tree tries.
        constexpr uid_t owner = 4711;
        giveTree(tmp_.path().toStdString(), owner);
        EXPECT_TRUE(asUser(owner, {owner}, refused));
    } else {
        EXPECT_TRUE(refused());
    }
    // The refused enable left the earlier entry untouched.
    EXPECT_EQ(readFile(entry()), before);
    ::chmod((config_ + "/autostart").c_str(), 0700);
}

} // namespace
