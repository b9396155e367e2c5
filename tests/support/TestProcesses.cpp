/*
 * Builds the POSIX test helpers on fork(): two processes released together through a pipe, a check
 * run in a child, optionally after switching user, a child kept alive while holding a resource,
 * and the pid of a finished process. Children report back only through their exit status or a
 * single pipe byte.
 */
#include "TestProcesses.h"

#include <filesystem>

#include <csignal>
#include <fcntl.h>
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
        // The child blocks until the parent writes its byte, so both sides start together; a
        // failed read makes the exit status 1.
        const bool started = ::read(startGate[0], &go, 1) == 1;
        try {
            inChild();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(started ? 0 : 1);
    }
    // here runs only when the fork succeeded and the child was released.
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

namespace {

// Runs check in a forked child after prepare; true when both held.
bool inChild(const std::function<bool()>& prepare, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        bool held = false;
        if (prepare()) {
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

} // namespace

bool inOwnProcess(const std::function<bool()>& check)
{
    return inChild([] { return true; }, check);
}

bool asUser(uid_t uid, std::vector<gid_t> groups, const std::function<bool()>& check)
{
    return inChild(
        [&] {
            // Groups first and the user id last, because once the user id is no longer root,
            // setgroups and setresgid would be refused.
            return ::setgroups(groups.size(), groups.data()) == 0
                && ::setresgid(groups[0], groups[0], groups[0]) == 0 && ::setresuid(uid, uid, uid) == 0;
        },
        check);
}

void giveTree(const std::string& folder, uid_t uid)
{
    namespace fs = std::filesystem;
    ::lchown(folder.c_str(), uid, uid);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ::lchown(entry.path().c_str(), uid, uid);
}

HoldingProcess::HoldingProcess(const std::function<void()>& hold)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // The byte is written only after hold returns, so the parent's read means the resource is
        // held; the child then sleeps until it is killed.
        hold();
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    // A failed read reaps the child and leaves pid_ at -1, so running() reports false and the
    // destructor kills nothing.
    if (pid_ > 0 && ::read(ready[0], &byte, 1) != 1) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    ::close(ready[0]);
    ::close(ready[1]);
}

HoldingProcess::~HoldingProcess()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

bool HoldingProcess::running() const
{
    // With WNOHANG, waitpid returns 0 while the child is still alive, without blocking.
    return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0;
}

std::unique_ptr<HoldingProcess> holdingLock(const std::string& path)
{
    return std::make_unique<HoldingProcess>([&path] {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLKW, &whole);
    });
}

pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Already reaped, so no live process has this pid until the system hands it out again.
    return child;
}

} // namespace kelvanor::test
