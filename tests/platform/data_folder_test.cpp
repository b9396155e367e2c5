#include "DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace kelvanor;
namespace fs = std::filesystem;

namespace {

// Sets or unsets one variable for the scope of a case.
class VariableScope {
public:
    VariableScope(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~VariableScope()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolder, FollowsXdgDataHomeUnlessItIsRelativeOrEmpty)
{
    const VariableScope home("HOME", "/home/anna");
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
        const VariableScope dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(programDataFolder(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

} // namespace
