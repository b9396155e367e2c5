#pragma once
// Sets or unsets one environment variable for a scope, and restores it after.

#include <QByteArray>
#include <QtGlobal>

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
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentScope()
    {
        if (old_)
            qputenv(name_.c_str(), old_->c_str());
        else
            qunsetenv(name_.c_str());
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace kelvanor::test
