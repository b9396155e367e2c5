#include "SingleInstance.h"
#include "SingleInstanceSystem.h"

#include "DataFolder.h"
#include "Error.h"

#include <QFile>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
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

namespace {

bool isPrivateFolder(const std::string& folder)
{
    try {
        ensurePrivateFolder(folder);
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::string hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Where another user made /tmp/kelvanor-<uid>/ first: a folder of a fresh name
// that nobody else can have made, its name kept in the user's own data folder
// (per host, as a home may be shared). A lock on the record lets two starts at
// the same moment agree on one folder.
std::string recordedFolder(const std::string& temporaryRoot, const std::string& refused)
{
    const std::filesystem::path data = programDataFolder();
    std::error_code ignored;
    std::filesystem::create_directories(data, ignored);
    const std::string record = (data / ("instance-" + hostName())).string();
    const int fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw folderError(refused);
    ::flock(fd, LOCK_EX);
    std::string folder(4096, '\0');
    const ssize_t n = ::pread(fd, folder.data(), folder.size(), 0);
    folder.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string prefix = temporaryRoot + "/kelvanor-" + std::to_string(::geteuid()) + "-";
    if (!folder.starts_with(prefix) || folder.back() != '/' || !isPrivateFolder(folder)) {
        std::string pattern = prefix + "XXXXXX";
        const bool made = ::mkdtemp(pattern.data()) != nullptr;
        folder = pattern + '/';
        if (!made || ::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, folder.data(), folder.size(), 0) != static_cast<ssize_t>(folder.size())) {
            ::close(fd);
            throw folderError(refused);
        }
    }
    ::close(fd);
    return folder;
}

} // namespace

std::string instanceFolder(const std::string& temporaryRoot)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        const std::string folder = std::string(runtime) + "/kelvanor/";
        ensurePrivateFolder(folder);
        return folder;
    }
    const std::string usual = temporaryRoot + "/kelvanor-" + std::to_string(::geteuid()) + "/";
    return isPrivateFolder(usual) ? usual : recordedFolder(temporaryRoot, usual);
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
