#pragma once
// What one program per user needs of its system: a lock that only one process
// of the user holds, and a local server that only the user may reach.

#include <QLocalServer>
#include <QString>
#include <string>

class QLocalSocket;

namespace kelvanor {

// The lock's descriptor, or -1 when another process holds it. Throws Error
// when the lock cannot be made at all.
int lockInstance(const std::string& folder);
void unlockInstance(int lock);

// The name the running program listens on.
QString instanceServerName(const std::string& folder);
// Before listen(): who else may connect.
void restrictInstanceServer(QLocalServer& server);
// A connection that comes from this user.
bool peerIsOwnUser(QLocalSocket* socket);

} // namespace kelvanor
