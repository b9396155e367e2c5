/*
 * Checks the system-information helpers against what the operating system itself reports. The user
 * name is compared with the password-database entry of the effective user, and the program folder
 * with the location of this test binary. The default picture folder is checked in temporary home
 * folders. For those cases HomeScope redirects HOME and XDG_CONFIG_HOME and restores them
 * afterwards, so each case sees only the folders and the user-dirs.dirs it created.
 */
#include "SystemInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#ifndef _WIN32
#include <pwd.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kelvanor;

namespace {

#ifndef _WIN32 // the password database and HOME; the Windows user and folders are tested in tests/windows
TEST(SystemInfo, UserNameIsTheEffectiveUsersLogin)
{
    // The expected name is the password entry of the effective user id; the assertion stops the
    // test before a missing entry is dereferenced.
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(currentUserName(), entry->pw_name);
}
#endif

TEST(SystemInfo, ProgramFolderHoldsThisProgram)
{
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    // The trailing slash lets a file name be appended directly, as the next check does.
    EXPECT_EQ(folder.back(), '/');
    // Either name is accepted, since the executable carries the .exe suffix where the platform
    // adds one.
    EXPECT_TRUE(std::filesystem::exists(folder + "system_info_test")
                || std::filesystem::exists(folder + "system_info_test.exe"));
}

#ifndef _WIN32 // HOME and the XDG user folders; Windows asks the shell for its pictures folder
// Points HOME and the XDG configuration at a fresh folder for one case.
class HomeScope {
public:
    // Both old values are copied before setenv runs, because the pointer getenv returned may be
    // overwritten once the variable changes.
    explicit HomeScope(const std::string& home)
        : oldHome_(copy(std::getenv("HOME"))), oldConfig_(copy(std::getenv("XDG_CONFIG_HOME")))
    {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    }
    ~HomeScope()
    {
        restore("HOME", oldHome_);
        restore("XDG_CONFIG_HOME", oldConfig_);
    }

private:
    // A variable that was unset before is unset again rather than set to an empty string, so later
    // code can still tell the two apart.
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // getenv gives null for an unset variable, and that is recorded as nullopt.
    static std::optional<std::string> copy(const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; }

    std::optional<std::string> oldHome_;
    std::optional<std::string> oldConfig_;
};

TEST(SystemInfo, DefaultPictureFolderIsThePicturesFolderElseHome)
{
    struct Case {
        const char* name;
        const char* createFolder;  // nullptr: none
        const char* userDirsLine;  // nullptr: no user-dirs.dirs
        const char* expectedBelowHome;
    };
    // expectedBelowHome is appended to the temporary home; "/" means the home itself, so the
    // fallback result keeps a trailing slash. The last case names Bilder in user-dirs.dirs but
    // never creates it, and must still fall back to home.
    const Case cases[] = {
        {"no pictures folder", nullptr, nullptr, "/"},
        {"the usual Pictures", "Pictures", nullptr, "/Pictures/"},
        {"named by user-dirs", "Bilder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/Bilder/"},
        {"named but missing", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string home = dir.path().toStdString();
        if (c.createFolder)
            std::filesystem::create_directory(home + "/" + c.createFolder);
        if (c.userDirsLine) {
            std::filesystem::create_directory(home + "/.config");
            // The file goes under home/.config, which is where HomeScope points XDG_CONFIG_HOME.
            std::ofstream(home + "/.config/user-dirs.dirs") << c.userDirsLine;
        }
        // The scope is declared after the QTemporaryDir, so it is destroyed first, and the
        // environment is restored before the folder is removed.
        const HomeScope scope(home);
        EXPECT_EQ(defaultPictureFolder(), home + c.expectedBelowHome);
    }
}

#endif

} // namespace
