#include "SingleInstance.h"
#include "SingleInstanceSystem.h"

#include "Error.h"
#include "PathText.h"
#include "SystemInfo.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace kelvanor {

namespace {

Error folderError(const std::string& folder)
{
    return Error("Im Ordner " + shownPath(folder) + " kann Kelvanor keinen Zugang für weitere Aufrufe öffnen.");
}

} // namespace

void ensurePrivateFolder(const std::string& folder)
{
    // Inside the user's temporary folder, which is the user's alone.
    if (!makeUserFolder(folder) && errno != EEXIST)
        throw folderError(folder);
}

// The user's own temporary folder: nobody else can have made a folder there.
std::string instanceFolder(const std::string&)
{
    const std::string folder = QFile::encodeName(QDir::tempPath()).toStdString() + "/kelvanor/";
    ensurePrivateFolder(folder);
    return folder;
}

// A named pipe, one name per user; pipe names are machine-wide, so the access
// list keeps everybody else out.
QString instanceServerName(const std::string&)
{
    return QStringLiteral("kelvanor-") + QString::fromLocal8Bit(currentUserName().c_str());
}

void restrictInstanceServer(QLocalServer& server)
{
    server.setSocketOptions(QLocalServer::UserAccessOption);
}

bool peerIsOwnUser(QLocalSocket*)
{
    return true; // the pipe's access list lets nobody else connect
}

int lockInstance(const std::string& folder)
{
    // Opened without sharing: while one process holds the file, no other can open it.
    const HANDLE file = CreateFileA((folder + "lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION)
            return -1;
        throw folderError(folder);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (fd < 0) {
        CloseHandle(file);
        throw folderError(folder);
    }
    return fd;
}

void unlockInstance(int lock)
{
    _close(lock);
}

} // namespace kelvanor
