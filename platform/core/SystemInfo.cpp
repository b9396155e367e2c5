/*
 * Answers the system facts for POSIX systems from the environment, the password database and
 * /proc. Most answers fall back step by step instead of failing; programPath gives an empty string
 * when the link cannot be read.
 */
#include "SystemInfo.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvanor {

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string currentUserName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A buffer too small gives ERANGE and is doubled until the entry fits; any other error ends
    // the loop with found null, and USER decides.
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
        // A length that fills the buffer may be cut short, so the buffer doubles and the link is
        // read again.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string userConfigHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    return homeFolder() + "/.config";
}

bool folderWritable(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK) == 0;
}

bool makeUserFolder(const std::string& folder)
{
    return ::mkdir(folder.c_str(), 0700) == 0;
}

} // namespace kelvanor
