/*
 * Finds the socket of a running sway for its IPC. SWAYSOCK wins if something accepts on it. Next
 * comes I3SOCK, but only when its file name starts like sway's. Otherwise the newest accepting
 * "sway-ipc.<uid>." socket in the runtime folder, or in /tmp, is used. accepts tests each
 * candidate with a real connect, so stale files from ended sessions are passed over. fileOwner is
 * a plain stat helper.
 */
#include "SwaySocket.h"

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvanor {
namespace {

namespace fs = std::filesystem;

bool accepts(const std::string& path)
{
    sockaddr_un address{};
    // sun_path needs room for the terminating NUL; the zeroed address supplies it after the
    // memcpy.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

std::string newestAcceptingSocket(const fs::path& folder, const std::string& prefix)
{
    std::string best;
    fs::file_time_type bestTime{};
    std::error_code error;
    // With the error_code overload, an unreadable folder gives an empty loop and an empty result
    // instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".sock") || !entry.is_socket(error))
            continue;
        const fs::file_time_type time = entry.last_write_time(error);
        // Only a socket newer than the current best is tried with a connect; on equal times the
        // first one found stays.
        if ((best.empty() || time > bestTime) && accepts(entry.path().string())) {
            best = entry.path().string();
            bestTime = time;
        }
    }
    return best;
}

} // namespace

std::string findSwaySocket(const Environment& environment, unsigned user)
{
    // An unset variable gives an empty string, which accepts rejects.
    if (const std::string given = environment("SWAYSOCK"); accepts(given))
        return given;
    if (const std::string i3 = environment("I3SOCK");
        fs::path(i3).filename().string().starts_with("sway-ipc.") && accepts(i3))
        return i3;
    std::string folder = environment("XDG_RUNTIME_DIR");
    if (folder.empty())
        folder = "/tmp";
    // For user 1000 the prefix is "sway-ipc.1000.", and only names ending in ".sock" count.
    return newestAcceptingSocket(folder, "sway-ipc." + std::to_string(user) + ".");
}

std::optional<unsigned> fileOwner(const std::string& path)
{
    struct stat info {};
    // None for an empty path or when stat fails.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_uid;
}

} // namespace kelvanor
