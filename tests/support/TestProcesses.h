#pragma once
// Two processes at once, for what two programs of one user do to the same files;
// a check run as another user, for what root's rights would hide.

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvanor::test {

#ifdef _WIN32
using uid_t = unsigned;
using gid_t = unsigned;
#endif

// Runs inChild in a forked child and here in this process, both released at
// the same moment. True when the child ran to its end without an exception.
bool runTogether(const std::function<void()>& inChild, const std::function<void()>& here);

// Runs check in a child process, so that what it changes of the process stays there.
bool inOwnProcess(const std::function<bool()>& check);

// Runs check in a child process as another user (root ignores file modes):
// primary group first, then the further groups. True when check held.
bool asUser(uid_t uid, std::vector<gid_t> groups, const std::function<bool()>& check);
// Makes the user (and the group of the same number) own the folder and all below it.
void giveTree(const std::string& folder, uid_t uid);

// Another program that holds something (a file open, a lock) from the moment
// the constructor returns until it is destroyed, which kills it.
class HoldingProcess {
public:
    explicit HoldingProcess(const std::function<void()>& hold);
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Still there, so still holding.
    bool running() const;

private:
    pid_t pid_ = -1;
};

// Another program that holds the program's exclusive lock on the file, made when missing.
std::unique_ptr<HoldingProcess> holdingLock(const std::string& path);

// The pid of a process that has ended (and is not yet taken again).
pid_t endedProcessId();

} // namespace kelvanor::test
