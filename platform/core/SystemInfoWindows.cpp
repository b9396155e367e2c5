#include "SystemInfo.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>
#include <windows.h>

namespace kelvanor {

namespace {

// The program keeps "/" between folders on every system, as Qt does; Windows takes both.
std::string withForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

std::string currentUserName()
{
    char name[257]; // UNLEN + 1
    DWORD size = sizeof name;
    if (GetUserNameA(name, &size) && size > 1)
        return std::string(name, size - 1);
    return "Benutzer";
}

std::string programPath()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return withForwardSlashes(std::string(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string userConfigHome()
{
    // The roaming folder, so that the settings follow the user to other machines.
    if (const char* appData = std::getenv("APPDATA"); appData && *appData)
        return withForwardSlashes(appData);
    return QFile::encodeName(QDir::homePath()).toStdString() + "/AppData/Roaming";
}

bool folderWritable(const std::string& folder)
{
    // The folder's access list decides, which the read-only attribute does not show:
    // try a file that vanishes when closed.
    const std::string probe = folder + "kelvanor-probe-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    const HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool makeUserFolder(const std::string& folder)
{
    // A folder in the user's profile inherits an access list for the user alone.
    if (CreateDirectoryA(folder.c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    errno = error == ERROR_ALREADY_EXISTS || attributes != INVALID_FILE_ATTRIBUTES ? EEXIST
          : error == ERROR_ACCESS_DENIED                                          ? EACCES
                                                                                  : ENOENT;
    return false;
}

} // namespace kelvanor
