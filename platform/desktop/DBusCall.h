#pragma once
// Blocking calls to a desktop's D-Bus service, with its errors in German.

#include <QDBusMessage>

#include <string>

namespace kelvanor {

// Calls on the session bus and waits at most ten seconds for the reply.
QDBusMessage callOnSessionBus(const QDBusMessage& call);

// Throws kelvanor::Error naming the program ("Plasma") and its bus name.
[[noreturn]] void throwDBusError(const QDBusMessage& reply, const std::string& program, const std::string& service);

} // namespace kelvanor
