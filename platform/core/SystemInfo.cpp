#include "SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kelvanor {

namespace {

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// File names stay bytes in the system's encoding.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

std::string currentUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found && found->pw_name && *found->pw_name)
        return found->pw_name;
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    // Still one name per user, so that the settings section and the log stay the user's own.
    return std::to_string(::geteuid());
}

std::string programPath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder()
{
    const std::string executable = programPath();
    const std::size_t slash = executable.rfind('/');
    if (slash != std::string::npos)
        return executable.substr(0, slash + 1);
    if (QCoreApplication::instance())
        return withSlash(localPath(QCoreApplication::applicationDirPath()));
    return withSlash(localPath(QDir::currentPath()));
}

std::string defaultPictureFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return withSlash(localPath(pictures));
    return withSlash(localPath(QDir::homePath()));
}

} // namespace kelvanor
