#pragma once
// Facts about the user and the program that the Windows services give.

#include <string>

namespace kelvanor {

// Login name of the effective user; USER when the password database has none.
std::string currentUserName();
// Full path of the running executable, with "/" between folders; empty when
// the system does not tell.
std::string programPath();
// Folder of the running executable, ending in "/".
std::string programFolder();
// The user's pictures folder (XDG), else the home folder; ends in "/".
std::string defaultPictureFolder();

#ifndef _WIN32
// The user's home folder: $HOME, else the password database's, else "/".
std::string homeFolder();
#endif
// The base of the user's own configuration folders: $XDG_CONFIG_HOME when it
// is absolute, else the home folder's ".config"; on Windows the roaming
// application-data folder.
std::string userConfigHome();
// Whether this user may create files in the folder.
bool folderWritable(const std::string& folder);
// Creates one folder that only its user may enter. False when it cannot, with
// errno set (EEXIST when something is there already).
bool makeUserFolder(const std::string& folder);

} // namespace kelvanor
