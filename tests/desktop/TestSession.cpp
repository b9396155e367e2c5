/*
 * Builds a private test session: a temporary home with config and data folders that
 * XDG_CONFIG_HOME and XDG_DATA_HOME point to, GSettings on its key-file backend, and a dbus-daemon
 * whose printed address becomes DBUS_SESSION_BUS_ADDRESS. The constructor throws
 * std::runtime_error on any failure, and the destructor stops the bus.
 */
#include "TestSession.h"

#include <QDir>

#include <cstdlib>
#include <stdexcept>

namespace kelvanor::test {
namespace {

void setVariable(const char* name, const QString& value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

} // namespace

TestSession::TestSession()
{
    if (!home_.isValid())
        throw std::runtime_error("no temporary folder");
    const QString homePath = home_.path();
    QDir(homePath).mkpath("config");
    QDir(homePath).mkpath("data");
    setVariable("XDG_CONFIG_HOME", homePath + "/config");
    setVariable("XDG_DATA_HOME", homePath + "/data");
    setVariable("GSETTINGS_BACKEND", "keyfile");

    // Started here, so that services it starts (xfconfd) see the folders above.
    bus_.setStandardErrorFile(QProcess::nullDevice());
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    // --print-address=1 writes the address as the first line on stdout; trimmed drops the newline.
    const QByteArray address = bus_.readLine().trimmed();
    if (address.isEmpty())
        throw std::runtime_error("dbus-daemon gave no address");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
}

TestSession::~TestSession()
{
    bus_.terminate();
    bus_.waitForFinished(3000);
}

} // namespace kelvanor::test
