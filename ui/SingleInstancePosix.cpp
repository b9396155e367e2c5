#include "SingleInstance.h"
#include "SingleInstanceSystem.h"

#include "Error.h"

#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvanor {

namespace {

Error folderError(const std::string& folder)
{
    return Error("Der Ordner " + folder +
                 " gehört nicht allein diesem Benutzer; Kelvanor kann dort keinen Zugang für weitere Aufrufe öffnen.");
}

} // namespace

void ensurePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw folderError(folder);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        throw folderError(folder);
}

std::string instanceFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' ? std::string(runtime) + "/kelvanor"
                                                    : "/tmp/kelvanor-" + std::to_string(::geteuid());
    folder += '/';
    ensurePrivateFolder(folder);
    return folder;
}

QString instanceServerName(const std::string& folder)
{
    return QFile::decodeName(QByteArray::fromStdString(folder + "socket"));
}

void restrictInstanceServer(QLocalServer&)
{
    // The socket lies in a folder only the user may enter.
}

bool peerIsOwnUser(QLocalSocket* socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

int lockInstance(const std::string& folder)
{
    // Close-on-exec: a program we start must not keep the lock after we end.
    const int fd = ::open((folder + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw folderError(folder);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void unlockInstance(int lock)
{
    ::close(lock);
}

} // namespace kelvanor
