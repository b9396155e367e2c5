#include "TestProcesses.h"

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

} // namespace kelvanor::test
