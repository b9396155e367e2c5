/*
 * Checks how locateFilePlaces picks the folder for the program's files and its help page, and how
 * pathForReading and pathForWriting move from a former folder beside the program to the user's own
 * folder. Each fixture test builds a prefix layout under a fresh temporary root, passes PlaceFacts
 * describing it, and compares the returned appPath, formerFolder, helpPage and problem. Reading
 * falls back to the former file until the first write copies it into the user's folder, after
 * which only the user's copy is used. The last tests use the real environment, one of them running
 * as another user under root.
 */
#include "Error.h"
#include "FilePlaces.h"
#include "PathText.h"
#include "SystemInfo.h"
#include "EnvironmentScope.h"
#include "TestFiles.h"
#include "TestProcesses.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kelvanor;
using namespace kelvanor::test;

namespace {

class FilePlacesTest : public ::testing::Test {
protected:
    // Every path below is built on the temporary folder, so the whole test stops when it could not
    // be made.
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // canonicalPath resolves symbolic links and dot parts, so the expected strings are built
        // from a path with none of them; it would be empty for a folder that does not exist, which
        // the assertion above rules out.
        root_ = QDir(tmp_.path()).canonicalPath().toStdString();
        // Only the program folder exists at the start; the data and config folders are made per
        // case or by the code under test.
        std::filesystem::create_directories(program());
    }
    // A prefix layout: <root>/prefix/bin/ and, when installed, <root>/prefix/share/kelvanor/.
    std::string program() const { return root_ + "/prefix/bin/"; }
    std::string data() const { return root_ + "/prefix/share/kelvanor/"; }
    std::string config() const { return root_ + "/home/.config"; }
    std::string user() const { return config() + "/kelvanor/"; }
    // The relative data path is taken from the program folder: <root>/prefix/bin/ plus
    // ../share/kelvanor/ names <root>/prefix/share/kelvanor/, the same folder data() returns.
    PlaceFacts facts(bool writable) const { return {program(), writable, "../share/kelvanor/", config()}; }

    // The folder and its contents are removed when the fixture is destroyed, so each test starts
    // from an empty root.
    QTemporaryDir tmp_;
    std::string root_;
};

TEST_F(FilePlacesTest, ProgramFolderOnlyWhenUnpackedAndWritable)
{
    // What lies in <prefix>/share/kelvanor/: the install's help page, or only
    // what the program makes there itself (its wallpaper store, for a program
    // copied alone into ~/.local/bin).
    enum Data { NoData, OwnFilesOnly, Installed };
    // helpBeside puts a help page beside the program and, for OwnFilesOnly, also a wallpaper file
    // in the data folder; userFolder expects the user's folder as appPath and the program folder
    // as formerFolder; helpInData expects the help page from the data folder.
    struct Case {
        const char* name;
        Data data;
        bool writable;
        bool helpBeside;
        bool userFolder;
        bool helpInData;
    };
    // A writable program folder keeps the files unless an installed help page lies in the data
    // folder, and that installed page is used only when none lies beside the program.
    const Case cases[] = {
        {"build or portable folder", NoData, true, false, false, false},
        {"read-only portable folder", NoData, false, true, true, false},
        {"portable folder beside its own data folder", OwnFilesOnly, true, true, false, false},
        {"portable folder beside an empty data folder", OwnFilesOnly, true, false, false, false},
        {"system install, even for root", Installed, true, false, true, true},
        {"system install for a user", Installed, false, false, true, true},
        {"system install with the help page beside", Installed, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same root serves every row, so whatever the previous row made is removed first.
        std::filesystem::remove_all(root_ + "/prefix/share");
        std::filesystem::remove(program() + "Hilfe.html");
        if (c.data != NoData)
            std::filesystem::create_directories(data());
        if (c.data == OwnFilesOnly && c.helpBeside)
            writeFile(data() + "kelvanor-1.bmp", "BM");
        if (c.data == Installed)
            writeFile(data() + "Hilfe.html", "<html/>");
        if (c.helpBeside)
            writeFile(program() + "Hilfe.html", "<html/>");

        const FilePlaces places = locateFilePlaces(facts(c.writable));
        EXPECT_EQ(places.appPath, c.userFolder ? user() : program());
        // formerFolder is empty whenever appPath is the program folder itself.
        EXPECT_EQ(places.formerFolder, c.userFolder ? program() : "");
        EXPECT_EQ(places.helpPage, (c.helpInData ? data() : program()) + "Hilfe.html");
        EXPECT_EQ(places.problem, "");
        EXPECT_FALSE(std::filesystem::exists(config())) << "deciding writes nothing";
    }
}

TEST_F(FilePlacesTest, FormerFileIsReadUntilTheFirstWriteCopiesItOver)
{
    const std::string bytes = "; alt\r\n[anna]\r\nWechselzeit=8\r\n\r\n[bert]\r\nPosition=3\r\n";
    writeFile(program() + "Kelvanor.ini", bytes);
    const FilePlaces places = locateFilePlaces(facts(false));

    // The settings file exists only in the former folder, so reading finds it there; a file that
    // exists nowhere is looked for in the user's folder.
    EXPECT_EQ(pathForReading(places.appPath, places.formerFolder, "Kelvanor.ini"), program() + "Kelvanor.ini");
    EXPECT_EQ(pathForReading(places.appPath, places.formerFolder, "anna.xls"), user() + "anna.xls");

    // The first write path copies the former file byte for byte, CR LF and comment included, into
    // the user's folder, creating the folders on the way.
    EXPECT_EQ(pathForWriting(places.appPath, places.formerFolder, "Kelvanor.ini"), user() + "Kelvanor.ini");
    EXPECT_EQ(readFile(user() + "Kelvanor.ini"), bytes);
#ifndef _WIN32 // Windows keeps access lists, not modes: the profile's folder is the user's already
    // Both the config home and the program's folder below it are made with mode 0700.
    for (const std::string& folder : {config(), user()}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
#endif

    // From now on the user's copy is the one; the former file is never touched.
    writeFile(user() + "Kelvanor.ini", "[anna]\r\nWechselzeit=9\r\n");
    // With a user copy present, asking for the write path copies nothing again, so the copy keeps
    // its new contents.
    EXPECT_EQ(pathForWriting(places.appPath, places.formerFolder, "Kelvanor.ini"), user() + "Kelvanor.ini");
    EXPECT_EQ(readFile(user() + "Kelvanor.ini"), "[anna]\r\nWechselzeit=9\r\n");
    EXPECT_EQ(pathForReading(places.appPath, places.formerFolder, "Kelvanor.ini"), user() + "Kelvanor.ini");
    EXPECT_EQ(readFile(program() + "Kelvanor.ini"), bytes);
}

TEST_F(FilePlacesTest, ConfigFolderThatCannotBeCreatedIsAGermanError)
{
    // A regular file where the config home belongs makes creating the user's folder fail.
    writeFile(config(), "a file where the folder belongs");
    const FilePlaces places = locateFilePlaces(facts(false));
    try {
        pathForWriting(places.appPath, places.formerFolder, "Kelvanor.ini");
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message names the user's folder in the form shownPath gives it.
        EXPECT_EQ(std::string(e.what()), "Ordner " + shownPath(user()) + " kann nicht erstellt werden");
    }
}

TEST_F(FilePlacesTest, UnreadableFormerSettingsAreReportedAndLeftAlone)
{
    // A folder in the file's place cannot be read, for root too.
    std::filesystem::create_directories(program() + "Kelvanor.ini");
    // The problem text names both the unreadable former file and the file the settings will be
    // saved to.
    const FilePlaces places = locateFilePlaces(facts(false));
    EXPECT_EQ(places.problem, "Die Einstellungen in " + shownPath(program() + "Kelvanor.ini")
                                  + " können nicht gelesen werden. Kelvanor beginnt mit den Grundeinstellungen "
                                    "und speichert sie in " + shownPath(user() + "Kelvanor.ini") + ".");

    // The write path still points to the user's folder, but nothing is copied and the folder in
    // the former place is left as it is.
    EXPECT_EQ(pathForWriting(places.appPath, places.formerFolder, "Kelvanor.ini"), user() + "Kelvanor.ini");
    EXPECT_FALSE(std::filesystem::exists(user() + "Kelvanor.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(program() + "Kelvanor.ini"));

    // Once the user has settings of their own there is nothing to report.
    writeFile(user() + "Kelvanor.ini", "[anna]\r\n");
    EXPECT_EQ(locateFilePlaces(facts(false)).problem, "");
}

#ifndef _WIN32 // XDG variables and other users' rights have no Windows meaning; the Windows places are tested in tests/windows
TEST(FilePlaces, UserConfigHomeFollowsXdgOnlyWhenAbsolute)
{
    // HOME is fixed so the fallback is known: /home/tester plus /.config.
    const EnvironmentScope home("HOME", "/home/tester");
    const std::pair<const char*, const char*> cases[] = {
        {"/elsewhere/config", "/elsewhere/config"},
        {"relative/config", "/home/tester/.config"},
        {"", "/home/tester/.config"},
        {nullptr, "/home/tester/.config"},
    };
    for (const auto& [config, expected] : cases) {
        // A null value stands for an unset variable, as the trace message labels it; relative,
        // empty and unset values all fall back to the home's .config.
        const EnvironmentScope scope("XDG_CONFIG_HOME", config);
        EXPECT_EQ(userConfigHome(), expected) << (config ? config : "unset");
    }
}
#endif

} // namespace

namespace {

#ifndef _WIN32 // XDG variables and other users' rights have no Windows meaning; the Windows places are tested in tests/windows
// This test program's own folder, the build folder: writable by its owner and
// root, read-only for anybody else.
TEST(FilePlaces, RunningProgramKeepsItsFilesBesideItselfOnlyWhereItMayWrite)
{
    // The first part needs a writable build folder, where the program keeps its own files.
    ASSERT_EQ(::access(programFolder().c_str(), W_OK), 0) << "run as the build folder's owner or root";
    FilePlaces places = locateFilePlaces();
    EXPECT_EQ(places.appPath, programFolder());
    EXPECT_EQ(places.formerFolder, "");
    // The rest needs root to act as another user.
    if (::geteuid() != 0)
        return;

    QTemporaryDir home;
    // encodeName gives the folder name in the local file name encoding.
    const std::string config = QFile::encodeName(home.path()).toStdString() + "/config";
    const EnvironmentScope scope("XDG_CONFIG_HOME", config.c_str());
    constexpr uid_t stranger = 4711;
    // The stranger must own the temporary home so the config folder can be made in it, while the
    // build folder stays read-only for him.
    giveTree(home.path().toStdString(), stranger);
    // As the stranger the program folder is not writable, so the files go below the XDG folder,
    // the program folder becomes the former folder and the help page is still the one beside the
    // program.
    EXPECT_TRUE(asUser(stranger, {stranger}, [&] {
        places = locateFilePlaces();
        return places.appPath == config + "/kelvanor/" && places.formerFolder == programFolder()
            && places.helpPage == programFolder() + "Hilfe.html";
    }));
}
#endif

} // namespace
