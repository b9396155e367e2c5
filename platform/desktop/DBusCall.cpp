/*
 * Sends blocking calls on the session bus, waiting at most 10000 ms, and turns an error reply into
 * an Error whose German text tells an unreachable service, a silent one and any other failure
 * apart.
 */
#include "DBusCall.h"

#include "Error.h"

#include <QDBusConnection>
#include <QDBusError>

namespace kelvanor {

QDBusMessage callOnSessionBus(const QDBusMessage& call)
{
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

void throwDBusError(const QDBusMessage& reply, const std::string& program, const std::string& service)
{
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        throw Error(program + " läuft nicht (" + service + " ist nicht erreichbar).");
    case QDBusError::NoReply:
    case QDBusError::Timeout:
        throw Error(program + " antwortet nicht.");
    default:
        throw Error(program + " meldet einen Fehler: " + reply.errorMessage().toStdString());
    }
}

} // namespace kelvanor
