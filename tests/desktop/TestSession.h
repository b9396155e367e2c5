#pragma once
// Every desktop test runs in a session of its own: private config and data
// folders, GSettings in a key file there, and a private D-Bus session bus, so
// that no test ever touches the desktop of the person running it.

#include <QProcess>
#include <QTemporaryDir>

namespace kelvanor::test {

class TestSession {
public:
    TestSession();
    ~TestSession();
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

private:
    QTemporaryDir home_;
    QProcess bus_;
};

} // namespace kelvanor::test
