/*
 * Runs helper programs and inspects the current user's processes. run and startDetached hand
 * QProcess an argument list; run waits with a time limit and records the result in a
 * CommandResult, which requireSuccess turns into an Error. The process queries share one path:
 * forEachProcess walks the numeric entries of /proc, processArguments keeps those owned by the
 * user, and procFileEntries reads their NUL-separated cmdline or environ through procEntries.
 * isRunning, stop and processesOf are built on top of that path.
 */
#include "ProcessRunner.h"

#include "Error.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvanor {
namespace {

QStringList toQt(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QFile::decodeName(QByteArray::fromStdString(argument));
    return list;
}

// A trailing NUL leaves no empty last entry: "a\0b\0" gives {"a","b"}, "a\0\0b" gives
// {"a","","b"}, and empty input gives none.
std::vector<std::string> splitAtNul(const std::string& raw)
{
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    while (start < raw.size()) {
        std::string::size_type end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        entries.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// The entries of a file of /proc; empty when the process is gone.
std::vector<std::string> procFileEntries(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor out of any program started while it is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::optional<std::vector<std::string>> entries = procEntries(fd);
    ::close(fd);
    return entries.value_or(std::vector<std::string>{});
}

// The command line of a process that belongs to the user; empty otherwise.
std::vector<std::string> processArguments(const std::string& pid, uid_t user)
{
    const std::string folder = "/proc/" + pid;
    struct stat info {};
    // The owner of the /proc/<pid> folder is the process's user, so other users' processes count
    // as not found.
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != user)
        return {};
    return procFileEntries(folder + "/cmdline");
}

// Calls visit with the id and command line of every process of the user
// until it returns true.
template <typename Visit>
void forEachProcess(uid_t user, Visit visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        // Skips /proc entries that are not process ids, such as "self" and "..".
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<std::string> arguments = processArguments(pid, user);
        // An empty command line (a kernel thread, a process that has ended, another user's) is
        // never visited.
        if (!arguments.empty() && visit(pid, arguments))
            break;
    }
    ::closedir(proc);
}

// Compares the base name of argv[0]: "/usr/bin/swaybg" matches "swaybg", but "swaybg-x" does not.
bool runsProgram(const std::vector<std::string>& arguments, const std::string& program)
{
    if (arguments.empty())
        return false;
    const std::string& first = arguments.front();
    const std::string::size_type slash = first.rfind('/');
    return first.substr(slash == std::string::npos ? 0 : slash + 1) == program;
}

} // namespace

std::optional<std::vector<std::string>> procEntries(int fd)
{
    std::string raw;
    char buffer[4096];
    // Reads until end of file and retries a read interrupted by a signal.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            raw.append(buffer, std::size_t(n));
        else if (n == 0)
            return splitAtNul(raw);
        else if (errno != EINTR)
            return std::nullopt; // ESRCH: the process ended after the open
    }
}

CommandResult SystemProcessRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                       int timeoutMs)
{
    CommandResult result;
    QProcess process;
    // Merges both output channels, so the output shown in a message holds error text too.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), toQt(arguments));
    if (!process.waitForStarted())
        return result;
    result.started = true;
    // On timeout the process is killed and given a second to be reaped. exitCode stays -1 and
    // output stays empty.
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // A crash counts as -1, so requireSuccess reports it even if Qt's exit code is 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAll().trimmed().toStdString();
    return result;
}

std::optional<long long> SystemProcessRunner::startDetached(const std::string& program,
                                                            const std::vector<std::string>& arguments)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(QString::fromStdString(program), toQt(arguments), QString(), &pid))
        return std::nullopt;
    return pid;
}

bool SystemProcessRunner::isRunning(const std::string& program, const std::string& argument)
{
    bool found = false;
    // found is reassigned on each visit, but the walk stops at the first match, so it ends true
    // only for a match. begin()+1 is safe because runsProgram rejects an empty list, and it leaves
    // out argv[0].
    forEachProcess(::getuid(), [&](const std::string&, const std::vector<std::string>& arguments) {
        found = runsProgram(arguments, program) &&
                std::find(arguments.begin() + 1, arguments.end(), argument) != arguments.end();
        return found;
    });
    return found;
}

void SystemProcessRunner::stop(long long pid, const std::string& program)
{
    // The owner and program are checked right before the signal, so a reused id of some other
    // process is left alone.
    if (pid > 0 && runsProgram(processArguments(std::to_string(pid), ::getuid()), program))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

std::vector<ProcessInfo> SystemProcessRunner::processesOf(const std::vector<std::string>& programs, unsigned user)
{
    std::vector<ProcessInfo> found;
    forEachProcess(user, [&](const std::string& pid, const std::vector<std::string>& arguments) {
        for (const std::string& program : programs) {
            if (runsProgram(arguments, program)) {
                // The environment is read only for processes that match.
                const std::vector<std::string> environment = procFileEntries("/proc/" + pid + "/environ");
                const auto value = [&environment](const std::string& name) -> std::optional<std::string> {
                    for (const std::string& entry : environment) {
                        if (entry.starts_with(name + "="))
                            return entry.substr(name.size() + 1);
                    }
                    return std::nullopt;
                };
                const std::optional<std::string> display = value("WAYLAND_DISPLAY");
                // Example: WAYLAND_DISPLAY "wayland-1" with XDG_RUNTIME_DIR "/run/user/1000" gives
                // "/run/user/1000/wayland-1". Without WAYLAND_DISPLAY the socket stays empty.
                found.push_back({std::stoll(pid), arguments, value("WAYLAND_SOCKET").has_value(),
                                 display ? waylandSocketOf(*display, value("XDG_RUNTIME_DIR").value_or("")) : ""});
            }
        }
        // false keeps the walk going, so every matching process is collected.
        return false;
    });
    return found;
}

std::string waylandSocketOf(std::string display, const std::string& runtimeFolder)
{
    // An empty name means the default display "wayland-0"; an absolute path is kept as it is.
    if (display.empty())
        display = "wayland-0";
    return display.starts_with('/') ? display : runtimeFolder + "/" + display;
}

void requireSuccess(const CommandResult& result, const std::string& program)
{
    // Checked in order: not started, then timed out, then a nonzero exit code with its output
    // appended.
    if (!result.started)
        throw Error(program + " lässt sich nicht starten (ist es installiert?).");
    if (result.timedOut)
        throw Error(program + " antwortet nicht und wurde abgebrochen.");
    if (result.exitCode != 0) {
        std::string text = program + " meldet einen Fehler (Rückgabewert " + std::to_string(result.exitCode) + ")";
        if (!result.output.empty())
            text += ": " + result.output;
        throw Error(text + ".");
    }
}

} // namespace kelvanor
