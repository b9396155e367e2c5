#pragma once
// The user's session-start entry: an XDG autostart file that starts the program
// a few seconds after logon, so that the panel and its notification area are
// there first. Desktops without a delay key start it at once; the program then
// waits for a notification area by itself.

#include <string>

namespace kelvanor {

// <configHome>/autostart/kelvanor.desktop
std::string autostartEntryPath(const std::string& configHome);
// The entry's text for the program at this path.
std::string autostartEntry(const std::string& program);

// Writes the entry as a whole (creating the folder, mode 0700) or removes it;
// removing a missing entry is no error. Throw an Error with a German message
// when the file system refuses; the entry is then as it was.
void enableAutostart(const std::string& configHome, const std::string& program);
void disableAutostart(const std::string& configHome);

} // namespace kelvanor
