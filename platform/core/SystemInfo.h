#pragma once
// Facts about the user and the program that the Windows services give.

#include <string>

namespace kelvanor {

// Login name of the effective user; USER when the password database has none.
std::string currentUserName();
// Full path of the running executable; empty when the system does not tell.
std::string programPath();
// Folder of the running executable, ending in "/".
std::string programFolder();
// The user's pictures folder (XDG), else the home folder; ends in "/".
std::string defaultPictureFolder();

} // namespace kelvanor
