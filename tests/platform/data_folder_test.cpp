#include "DataFolder.h"
#include "EnvironmentScope.h"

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

} // namespace
