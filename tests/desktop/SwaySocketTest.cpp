/*
 * Tests findSwaySocket, which reads variables through an Environment callable, takes a user id and
 * returns a socket path or an empty string. The sockets are real Unix sockets in a temporary
 * folder: listening ones accept a connection, while the stale one is bound but never listening.
 * The cases fix the order of lookup: a live SWAYSOCK, then I3SOCK when it names a sway socket,
 * then the user's own socket in the runtime folder.
 */
#include "SwaySocket.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kelvanor {
namespace {

// A socket file that answers (listening) or is stale (bound, never listening,
// as one a crashed sway leaves).
class SocketFile {
public:
    SocketFile(const std::string& path, bool answers)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-initialised and at most size-1 bytes are copied, so the path stays
        // null-terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
        if (answers)
            EXPECT_EQ(::listen(fd_, 4), 0);
    }
    ~SocketFile() { ::close(fd_); }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int fd_ = -1;
};

TEST(FindSwaySocket, TakesTheFirstSocketThatAnswers)
{
    QTemporaryDir temp;
    const std::string dir = temp.path().toStdString();
    const std::string stale = dir + "/sway-ipc.1000.11.sock";
    const std::string live = dir + "/sway-ipc.1000.12.sock";
    const std::string otherUser = dir + "/sway-ipc.1001.13.sock";
    const std::string i3 = dir + "/i3-ipc.sock";
    const SocketFile staleFile(stale, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the stale one is older
    const SocketFile liveFile(live, true);
    const SocketFile otherFile(otherUser, true);
    const SocketFile i3File(i3, true);

    const struct {
        const char* what;
        std::map<std::string, std::string> variables;
        std::string expected;
    } cases[] = {
        {"SWAYSOCK", {{"SWAYSOCK", otherUser}, {"XDG_RUNTIME_DIR", dir}}, otherUser},
        {"a stale SWAYSOCK: look further", {{"SWAYSOCK", stale}, {"XDG_RUNTIME_DIR", dir}}, live},
        {"I3SOCK when it is sway's", {{"I3SOCK", otherUser}}, otherUser},
        {"I3SOCK of i3 is no sway", {{"I3SOCK", i3}, {"XDG_RUNTIME_DIR", dir}}, live},
        {"in the runtime folder, the user's own", {{"XDG_RUNTIME_DIR", dir}}, live},
        {"none", {{"XDG_RUNTIME_DIR", dir + "/missing"}}, ""},
    };
    for (const auto& c : cases) {
        // Names missing from the case's map read as an empty string, like an unset variable.
        const Environment environment = [&c](const char* name) {
            const auto it = c.variables.find(name);
            return it == c.variables.end() ? std::string() : it->second;
        };
        // With user id 1000, the runtime-folder search skips the 1001 socket; that one is found
        // only when named directly.
        EXPECT_EQ(findSwaySocket(environment, 1000), c.expected) << c.what;
    }
}

} // namespace
} // namespace kelvanor
