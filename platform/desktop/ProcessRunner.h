#pragma once
// Runs the helper programs of some desktops (pcmanfm, swaymsg, swaybg) and looks
// at the user's processes. Always with an argument list, never through a shell.
// An interface, so that tests can see the exact commands without running them.

#include <optional>
#include <string>
#include <vector>

namespace kelvanor {

// A process found by its program name.
struct ProcessInfo {
    long long pid = 0;
    std::vector<std::string> arguments;
    // Handed its Wayland connection at start (WAYLAND_SOCKET): the compositor
    // started it itself, as sway does for the picture of its own "output bg".
    bool startedByCompositor = false;
    // The compositor socket it connects to (waylandSocketOf its environment);
    // empty when its environment names none.
    std::string waylandSocket;
    bool operator==(const ProcessInfo&) const = default;
};

struct CommandResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string output;  // standard error and standard output, for the message
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs the program and waits for its end, at most timeoutMs (then it is killed).
    virtual CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                              int timeoutMs) = 0;
    // Starts the program so that it outlives this one; its process id, or none.
    virtual std::optional<long long> startDetached(const std::string& program,
                                                   const std::vector<std::string>& arguments) = 0;
    // Whether a process of this user runs the program with the given argument.
    virtual bool isRunning(const std::string& program, const std::string& argument) = 0;
    // Ends the process, but only while it still is that program of this user:
    // a recorded id may have been reused since.
    virtual void stop(long long pid, const std::string& program) = 0;
    // The processes of the given user that run one of the programs.
    virtual std::vector<ProcessInfo> processesOf(const std::vector<std::string>& programs, unsigned user) = 0;
};

class SystemProcessRunner : public ProcessRunner {
public:
    CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                      int timeoutMs) override;
    std::optional<long long> startDetached(const std::string& program,
                                           const std::vector<std::string>& arguments) override;
    bool isRunning(const std::string& program, const std::string& argument) override;
    void stop(long long pid, const std::string& program) override;
    std::vector<ProcessInfo> processesOf(const std::vector<std::string>& programs, unsigned user) override;
};

// The NUL-separated entries of a file of /proc (cmdline, environ) that fd has
// open; none when its process ended after the open, which the kernel reports
// on the read (ESRCH) rather than as an end of file.
std::optional<std::vector<std::string>> procEntries(int fd);

// The socket a Wayland client with these WAYLAND_DISPLAY and XDG_RUNTIME_DIR
// connects to: a relative name lies in the runtime folder.
std::string waylandSocketOf(std::string display, const std::string& runtimeFolder);

// Throws kelvanor::Error with a German reason unless the command ran and succeeded.
void requireSuccess(const CommandResult& result, const std::string& program);

} // namespace kelvanor
