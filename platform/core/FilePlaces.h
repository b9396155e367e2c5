#pragma once
// Where the settings file, the start-stop log and the help page live, decided
// once at start. Run from where it was built or unpacked, the program keeps them
// beside itself. Run from a system install, or from a folder its user cannot
// write, it keeps the settings file and the log in the user's configuration
// folder and never writes beside itself; files that lie only beside the program
// are read from there and copied over at their first write, so none is lost.

#include "SystemInfo.h"

#include <string>

namespace kelvanor {

struct FilePlaces {
    std::string appPath;      // FAppPath: the settings file and the log are written here; ends in "/"
    std::string formerFolder; // the program's folder when appPath is the user's folder, else empty
    std::string helpPage;     // full path of Hilfe.html
    std::string problem;      // a German message for the user, empty when all is well
};

// What the decision looks at, gathered from the system by locateFilePlaces().
struct PlaceFacts {
    std::string programFolder;    // ends in "/"
    bool programFolderWritable = false;
    std::string dataFromProgram;  // the installed data folder relative to the program's folder, ending in "/"
    std::string configHome;       // the user's configuration base folder ($XDG_CONFIG_HOME)
};

FilePlaces locateFilePlaces(const PlaceFacts& facts);
// For the running program: its folder, the installed layout it was built with and the environment.
FilePlaces locateFilePlaces();

// Creates the folder and its missing parents, each private to the user (mode 0700).
// Throws folderCreateError when it cannot.
void makePrivateFolder(const std::string& folder);

// The file to read `name` from: folder's, or while folder lacks it the one in formerFolder.
std::string pathForReading(const std::string& folder, const std::string& formerFolder, const std::string& name);
// folder + name, ready for writing. With a former folder (folder is the user's),
// the folder is created (mode 0700) when missing, and a file that lies only in
// formerFolder is first copied over byte for byte.
// Throws an Error with a German message when the folder cannot be created or the copy fails.
std::string pathForWriting(const std::string& folder, const std::string& formerFolder, const std::string& name);

} // namespace kelvanor
