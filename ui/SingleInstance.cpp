#include "SingleInstance.h"

#include "SingleInstanceSystem.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace kelvanor {

namespace {

// A command is one short word; anything longer is not one of ours.
constexpr qint64 maxCommandLength = 32;

} // namespace

SingleInstance::SingleInstance(std::string folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    server_.reset();
    if (lockFd_ >= 0)
        unlockInstance(lockFd_);
}

bool SingleInstance::claim()
{
    if (lockFd_ >= 0)
        return true;
    lockFd_ = lockInstance(folder_);
    return lockFd_ >= 0;
}

void SingleInstance::listen()
{
    server_ = std::make_unique<QLocalServer>();
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    restrictInstanceServer(*server_);
    // A socket left by a program that crashed is in the way.
    QLocalServer::removeServer(instanceServerName(folder_));
    if (!server_->listen(instanceServerName(folder_)))
        std::fprintf(stderr, "Kelvanor: weitere Aufrufe erreichen dieses Programm nicht (%s).\n",
                     qPrintable(server_->errorString()));
}

bool SingleInstance::send(const QByteArray& command, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(instanceServerName(folder_));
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
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxCommandLength)
            socket->abort();
        return;
    }
    // One command per connection. The connection goes before the command runs:
    // running it may open a box whose loop sees the sender leave and the socket
    // deleted, so nothing of the socket may be touched after the command.
    const QByteArray command = socket->readLine(maxCommandLength + 1).trimmed();
    socket->disconnect(this);
    socket->abort();
    QMetaObject::invokeMethod(this, [this, command] { emit commandReceived(command); }, Qt::QueuedConnection);
}

} // namespace kelvanor
