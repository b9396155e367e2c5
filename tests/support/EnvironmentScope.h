#pragma once
// Sets or unsets one environment variable for a scope, and restores it after.

#include <cstdlib>
#include <optional>
#include <string>

namespace kelvanor::test {

class EnvironmentScope {
public:
    // value nullptr: the variable is unset.
    EnvironmentScope(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentScope()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace kelvanor::test
