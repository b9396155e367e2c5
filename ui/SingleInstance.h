#pragma once
// One program per user. The first start takes a lock and listens on a local
// socket in a folder only its user may enter; a later start finds the lock
// taken and hands its command to the running program through the socket.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <memory>
#include <string>

class QLocalSocket;

namespace kelvanor {

// $XDG_RUNTIME_DIR/kelvanor/, or /tmp/kelvanor-<uid>/ without a runtime folder,
// made when missing; ends in "/". Where another user has made the latter, a
// private folder of a fresh name in /tmp, recorded in the user's data folder.
// Throws Error when none of them is the user's own private folder.
std::string instanceFolder(const std::string& temporaryRoot = "/tmp");

// Makes the folder (mode 0700) when missing and checks that it is private:
// a real folder, not a link, owned by the effective user, closed to everybody
// else. Never changes an existing folder. Throws Error otherwise.
void ensurePrivateFolder(const std::string& folder);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: a private folder ending in "/".
    explicit SingleInstance(std::string folder);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Makes this process the user's program: true when it took the lock,
    // false when another program holds it. Needs no QCoreApplication.
    bool claim();
    // Starts taking commands (after claim(), with a QCoreApplication).
    void listen();
    // Hands a command to the running program; false when none took it within
    // timeoutMs (a program that just started may not listen yet).
    bool send(const QByteArray& command, int timeoutMs) const;

signals:
    // Emitted from the event loop once the sender's connection is let go, so a
    // handler may run a modal loop.
    void commandReceived(const QByteArray& command);

private:
    void accept();
    void readCommands(QLocalSocket* socket);

    std::string folder_;
    int lockFd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kelvanor
