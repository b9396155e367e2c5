#include "TestProcesses.h"

#include <gtest/gtest.h>

#include <exception>
#include <future>
#include <thread>

namespace kelvanor::test {

// Windows has no fork(): the child's part runs on a thread of its own. Each
// side opens its own file handles, and Windows locks byte ranges per handle,
// so the two meet the same locks as two programs do.
bool runTogether(const std::function<void()>& inChild, const std::function<void()>& here)
{
    std::promise<void> gate;
    bool childOk = false;
    std::thread child([&, start = gate.get_future()]() mutable {
        start.wait();
        try {
            inChild();
            childOk = true;
        } catch (...) {
        }
    });
    gate.set_value();
    here();
    child.join();
    return childOk;
}

// Windows cannot hand a check to another user as setuid() does: the test is
// marked skipped, and the check holds vacuously.
bool asUser(uid_t, std::vector<gid_t>, const std::function<bool()>&)
{
    [] { GTEST_SKIP() << "Windows has no setuid(): the check as another user runs on Linux only"; }();
    return true;
}

void giveTree(const std::string&, uid_t)
{
}

} // namespace kelvanor::test
