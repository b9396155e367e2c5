#include "SingleInstance.h"

#include "Error.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvanor {

namespace {

// A command is one short word; anything longer is not one of ours.
constexpr qint64 maxCommandLength = 32;

Error folderError(const std::string& folder)
{
    return Error("Der Ordner " + folder +
                 " gehört nicht allein diesem Benutzer; Kelvanor kann dort keinen Zugang für weitere Aufrufe öffnen.");
}

QString socketPath(const std::string& folder)
{
    return QFile::decodeName(QByteArray::fromStdString(folder + "socket"));
}

bool peerIsOwnUser(QLocalSocket* socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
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

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    server_.reset();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool SingleInstance::claim()
{
    if (lockFd_ >= 0)
        return true;
    // Close-on-exec: a program we start must not keep the lock after we end.
    const int fd = ::open((folder_ + "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw folderError(folder_);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

void SingleInstance::listen()
{
    server_ = std::make_unique<QLocalServer>();
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    // A socket left by a program that crashed is in the way.
    QLocalServer::removeServer(socketPath(folder_));
    if (!server_->listen(socketPath(folder_)))
        std::fprintf(stderr, "Kelvanor: weitere Aufrufe erreichen dieses Programm nicht (%s).\n",
                     qPrintable(server_->errorString()));
}

bool SingleInstance::send(const QByteArray& command, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath(folder_));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(command + '\n');
    const bool written = socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOwnUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommands(socket); });
        readCommands(socket); // a short-lived sender may have written and gone already
    }
}

void SingleInstance::readCommands(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maxCommandLength + 1).trimmed();
        emit commandReceived(line);
    }
    if (socket->bytesAvailable() > maxCommandLength)
        socket->abort();
}

} // namespace kelvanor
