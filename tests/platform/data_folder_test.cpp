/*
 * Tests where the data folder is placed from HOME and XDG_DATA_HOME, and what markFirstTime
 * answers in a folder that exists and in one that does not.
 */
#include "DataFolder.h"
#include "EnvironmentScope.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvanor;
using kelvanor::test::EnvironmentScope;
namespace fs = std::filesystem;

namespace {

TEST(DataFolder, FollowsXdgDataHomeUnlessItIsRelativeOrEmpty)
{
    const EnvironmentScope home("HOME", "/home/anna");
    struct Case {
        const char* dataHome; // nullptr: unset
        fs::path expected;
    };
    // Only an absolute XDG_DATA_HOME is used, with kelvanor appended; a relative, empty or unset
    // one falls back to HOME/.local/share.
    const Case cases[] = {
        {"/srv/data", "/srv/data/kelvanor"},
        {"relative/data", "/home/anna/.local/share/kelvanor"},
        {"", "/home/anna/.local/share/kelvanor"},
        {nullptr, "/home/anna/.local/share/kelvanor"},
    };
    for (const Case& c : cases) {
        const EnvironmentScope dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(programDataFolder(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

TEST(DataFolder, AMarkerIsFirstOnlyOnceWhereItCanBeLeft)
{
    QTemporaryDir temp;
    const fs::path folder = temp.path().toStdString();
    struct Case {
        fs::path folder;
        bool first, second;
    };
    const Case cases[] = {
        {folder, true, false},
        {folder / "missing", true, true}, // nowhere to remember it: said every time
    };
    // The "other" marker is new on each pass: the folders differ, and the missing one never keeps
    // anything.
    for (const Case& c : cases) {
        EXPECT_EQ(markFirstTime(c.folder, "noted"), c.first) << c.folder;
        EXPECT_EQ(markFirstTime(c.folder, "noted"), c.second) << c.folder;
        EXPECT_TRUE(markFirstTime(c.folder, "other")) << "each marker on its own";
    }
    // The marker is left as a regular file named after it.
    EXPECT_TRUE(fs::is_regular_file(folder / "noted"));
}

} // namespace
