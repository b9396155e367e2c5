#include "ProcessRunner.h"

#include "Error.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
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

// The command line of a process that belongs to this user; empty otherwise.
std::vector<std::string> ownProcessArguments(const std::string& pid)
{
    const std::string folder = "/proc/" + pid;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || info.st_uid != ::getuid())
        return {};
    std::ifstream file(folder + "/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    while (start < raw.size()) {
        std::string::size_type end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

bool runsProgram(const std::vector<std::string>& arguments, const std::string& program)
{
    if (arguments.empty())
        return false;
    const std::string& first = arguments.front();
    const std::string::size_type slash = first.rfind('/');
    return first.substr(slash == std::string::npos ? 0 : slash + 1) == program;
}

} // namespace

CommandResult SystemProcessRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                       int timeoutMs)
{
    CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(program), toQt(arguments));
    if (!process.waitForStarted())
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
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
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<std::string> arguments = ownProcessArguments(pid);
        if (runsProgram(arguments, program)) {
            for (std::size_t i = 1; i < arguments.size() && !found; ++i)
                found = arguments[i] == argument;
        }
        if (found)
            break;
    }
    ::closedir(proc);
    return found;
}

void SystemProcessRunner::stop(long long pid, const std::string& program)
{
    if (pid > 0 && runsProgram(ownProcessArguments(std::to_string(pid)), program))
        ::kill(static_cast<pid_t>(pid), SIGTERM);
}

void requireSuccess(const CommandResult& result, const std::string& program)
{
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
