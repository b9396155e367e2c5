#include "TestProcesses.h"

#include <filesystem>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvanor::test {

bool runTogether(const std::function<void()>& inChild, const std::function<void()>& here)
{
    int startGate[2];
    if (::pipe(startGate) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        char go = 0;
        const bool started = ::read(startGate[0], &go, 1) == 1;
        try {
            inChild();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(started ? 0 : 1);
    }
    const bool released = child > 0 && ::write(startGate[1], "g", 1) == 1;
    if (released)
        here();
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    ::close(startGate[0]);
    ::close(startGate[1]);
    return released && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool asUser(uid_t uid, std::vector<gid_t> groups, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        bool held = false;
        if (::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(groups[0], groups[0], groups[0]) == 0
            && ::setresuid(uid, uid, uid) == 0) {
            try {
                held = check();
            } catch (...) {
            }
        }
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void giveTree(const std::string& folder, uid_t uid)
{
    namespace fs = std::filesystem;
    ::lchown(folder.c_str(), uid, uid);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), uid, uid);
}

} // namespace kelvanor::test
