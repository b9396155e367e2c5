/*
 * Decides where the program keeps its settings and where it finds its help page. That is beside a
 * writable program that is not installed, and otherwise a kelvanor folder under the user's
 * configuration home, with the program's folder kept as the former place. pathForReading and
 * pathForWriting then resolve one file name against both places. Reading falls back to the former
 * file, and the first write copies a former file over. makePrivateFolder creates the configuration
 * folder one level at a time.
 */
#include "FilePlaces.h"

#include "Error.h"
#include "PathText.h"
#include "SystemInfo.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace kelvanor {

namespace {

constexpr const char* kSettingsName = "Kelvanor.ini";
constexpr const char* kHelpName = "Hilfe.html";

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path)
{
    // Without the final "/", which Windows' stat() refuses, and a drive with its root.
    std::string folder = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (folder.size() == 2 && folder[1] == ':')
        folder += '/';
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool readable(const std::string& path)
{
    std::string bytes;
    return readWholeFile(path, bytes) == 0;
}

} // namespace

FilePlaces locateFilePlaces(const PlaceFacts& facts)
{
    const std::string& program = facts.programFolder;
    // The program's folder is a real path, so ".." may be resolved by the text.
    const std::string dataFolder = std::filesystem::path(program + facts.dataFromProgram).lexically_normal().generic_string();
    // The install puts the help page there; the program itself never does (its
    // wallpaper store may make the very same folder beside a portable program).
    const bool installed = !facts.dataFromProgram.empty() && isFile(dataFolder + kHelpName);

    FilePlaces places;
    places.helpPage = program + kHelpName;
    // An installed program still prefers a help page that lies beside itself.
    if (installed && !exists(places.helpPage))
        places.helpPage = dataFolder + kHelpName;
    if (!installed && facts.programFolderWritable) {
        places.appPath = program;
        return places;
    }

    std::string config = facts.configHome;
    if (config.empty() || config.back() != '/')
        config += '/';
    places.appPath = config + "kelvanor/";
    places.formerFolder = program;
    const std::string former = program + kSettingsName;
    // The warning applies only while no settings exist in the new place; once they are saved
    // there, the unreadable former file no longer matters.
    if (!exists(places.appPath + kSettingsName) && exists(former) && !readable(former)) {
        places.problem = "Die Einstellungen in " + shownPath(former) + " können nicht gelesen werden. Kelvanor beginnt "
            "mit den Grundeinstellungen und speichert sie in " + shownPath(places.appPath + kSettingsName) + ".";
    }
    return places;
}

FilePlaces locateFilePlaces()
{
    PlaceFacts facts;
    facts.programFolder = programFolder();
    facts.programFolderWritable = folderWritable(facts.programFolder);
    facts.dataFromProgram = KELVANOR_DATA_FROM_PROGRAM;
    facts.configHome = userConfigHome();
    return locateFilePlaces(facts);
}

void makePrivateFolder(const std::string& folder)
{
    if (isFolder(folder))
        return;
    // Each prefix before a slash is created in turn, and starting the search at 1 passes over a
    // leading root slash. E.g. /home/u/.config/kelvanor/ makes /home, /home/u, /home/u/.config and
    // then /home/u/.config/kelvanor, where the final slash ends the loop.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        // A folder that already exists, whether made meanwhile or by someone else, is not an
        // error.
        if (!part.empty() && !makeUserFolder(part) && !(errno == EEXIST && isFolder(part)))
            throw folderCreateError(folder);
        if (slash == std::string::npos || slash + 1 == folder.size())
            return;
    }
}

std::string pathForReading(const std::string& folder, const std::string& formerFolder, const std::string& name)
{
    const std::string path = folder + name;
    // The former file is used only while the new one does not exist yet.
    if (formerFolder.empty() || exists(path) || !exists(formerFolder + name))
        return path;
    return formerFolder + name;
}

std::string pathForWriting(const std::string& folder, const std::string& formerFolder, const std::string& name)
{
    const std::string path = folder + name;
    // An empty formerFolder means the settings live beside the program, so nothing needs to be
    // copied or created.
    if (formerFolder.empty())
        return path;
    makePrivateFolder(folder);
    if (exists(path))
        return path;
    // A former file that cannot be read was reported at start; the user's own file then begins anew.
    std::string bytes;
    if (readWholeFile(formerFolder + name, bytes) == 0 && !replaceWholeFile(path, bytes))
        throw fileCreateError(path);
    return path;
}

} // namespace kelvanor
