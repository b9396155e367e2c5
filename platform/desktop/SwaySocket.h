#pragma once
// Finding sway's command socket, also when the session did not pass SWAYSOCK
// on (a program started by a service or a launcher of another session).

#include "DesktopDetection.h"

#include <optional>
#include <string>

namespace kelvanor {

// The socket of the running sway of the user: SWAYSOCK, else I3SOCK when it is
// sway's, else the newest sway-ipc.<user>.<pid>.sock in XDG_RUNTIME_DIR (/tmp
// without one), as sway names it. Only a socket that accepts a connection
// counts: a stale one is left by a sway that ended. Empty when none is found.
std::string findSwaySocket(const Environment& environment, unsigned user);

// The owner of a file, so that the processes of the compositor's user are looked at.
std::optional<unsigned> fileOwner(const std::string& path);

} // namespace kelvanor
