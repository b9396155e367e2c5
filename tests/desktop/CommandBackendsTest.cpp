/*
 * Tests the command-driven wallpaper backends for pcmanfm, pcmanfm-qt, sway and swaybg against
 * FakeRunner, then tests SystemProcessRunner and procEntries against real child processes.
 * FakeRunner runs nothing: it records every run, detached start, running check, stop and process
 * query, and answers each from fields the test sets beforehand. Each backend test shares one
 * FakeRunner with the backend through a shared_ptr, calls apply, applyEach or persists, and
 * compares the recorded Call lists with the exact argument words expected. errorOf turns a thrown
 * Error into its message and a normal return into an empty string, so one table can hold both
 * success and failure rows. SwaybgTest keeps a pid file in a temporary directory, and every
 * backend made in one test uses it.
 */
#include "CommandBackends.h"
#include "Error.h"
#include "WallpaperInstaller.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelvanor {
namespace {

using Arguments = std::vector<std::string>;

// One recorded command, made of the program and its argument words; the defaulted == lets whole
// vectors of calls be compared with EXPECT_EQ.
struct Call {
    std::string program;
    Arguments arguments;
    bool operator==(const Call&) const = default;
};

// Records every command instead of running it.
struct FakeRunner : ProcessRunner {
    std::vector<Call> runs;
    std::vector<Call> detached;
    // Pairs of pid and program handed to stop; tests expect this to stay empty when the backend
    // must leave programs it did not start alone.
    std::vector<std::pair<long long, std::string>> stopped;
    // isRunning queries, each stored as a Call whose single argument is the word that was asked
    // about.
    std::vector<Call> runningAsked;
    // Answer to every isRunning query; false makes the pcmanfm backends refuse because no desktop
    // instance runs.
    bool running = true;
    // Returned from every run: started, not timed out, exit code 0 and no output, which the
    // backends treat as success.
    CommandResult result{true, false, 0, ""};
    // Pid handed out by the next successful startDetached, then incremented: the first start gets
    // 100 and the second 101, which SwaybgTest relies on.
    long long nextPid = 100;
    // When false, startDetached still records the call but returns nullopt, so the backend sees a
    // failed start.
    bool canStart = true;
    // Process table that processesOf filters; tests fill it to show other swaybg or pcmanfm-qt
    // instances.
    std::vector<ProcessInfo> processes;
    // User id of each processesOf call, so tests can check which user the backend scans.
    std::vector<unsigned> usersAsked;

    CommandResult run(const std::string& program, const Arguments& arguments, int timeoutMs) override
    {
        // A backend that passes a zero or negative timeout to run fails the test here.
        EXPECT_GT(timeoutMs, 0);
        runs.push_back({program, arguments});
        return result;
    }
    std::optional<long long> startDetached(const std::string& program, const Arguments& arguments) override
    {
        detached.push_back({program, arguments});
        return canStart ? std::optional<long long>(nextPid++) : std::nullopt;
    }
    bool isRunning(const std::string& program, const std::string& argument) override
    {
        runningAsked.push_back({program, {argument}});
        return running;
    }
    void stop(long long pid, const std::string& program) override { stopped.emplace_back(pid, program); }
    // Those of the processes whose first word names one of the programs.
    std::vector<ProcessInfo> processesOf(const std::vector<std::string>& programs, unsigned user) override
    {
        // The user id is only recorded; every entry in processes counts as that user's.
        usersAsked.push_back(user);
        std::vector<ProcessInfo> found;
        for (const ProcessInfo& process : processes) {
            // Each simulated process needs at least one argument word, because front() is read as
            // its program name.
            if (std::find(programs.begin(), programs.end(), process.arguments.front()) != programs.end())
                found.push_back(process);
        }
        return found;
    }
};

// Calls apply once and returns the Error's message, or an empty string when apply returns
// normally; any other exception type escapes and fails the test.
std::string errorOf(DesktopBackend& backend, const std::string& path)
{
    try {
        backend.apply(path);
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

const std::string kPath = "/home/anna/.local/share/kelvanor/kelvanor-7.bmp";

// LXDE's pcmanfm takes each option and its value as one word joined by '=', while pcmanfm-qt takes
// them as separate words. In both cases the backend first asks whether the program runs with
// --desktop, then runs exactly one command, and reports the setting as persisting.
TEST(PcmanfmBackend, RunsTheDesktopInstanceWithOneArgumentPerWord)
{
    const struct {
        PcmanfmBackend::Flavour flavour;
        Call expected;
    } cases[] = {
        {PcmanfmBackend::Flavour::Lxde, {"pcmanfm", {"--set-wallpaper=" + kPath, "--wallpaper-mode=stretch"}}},
        {PcmanfmBackend::Flavour::Lxqt,
         {"pcmanfm-qt", {"--set-wallpaper", kPath, "--wallpaper-mode", "stretch"}}},
    };
    for (const auto& c : cases) {
        auto runner = std::make_shared<FakeRunner>();
        PcmanfmBackend backend(runner, c.flavour);
        backend.apply(kPath);
        EXPECT_EQ(runner->runningAsked, (std::vector<Call>{{c.expected.program, {"--desktop"}}}));
        EXPECT_EQ(runner->runs, std::vector<Call>{c.expected});
        EXPECT_TRUE(backend.persists());
    }
}

TEST(PcmanfmBackend, WithoutItsDesktopInstanceNothingRuns)
{
    auto runner = std::make_shared<FakeRunner>();
    // With no desktop instance the backend throws, naming the program and --desktop, before it
    // runs anything.
    runner->running = false;
    PcmanfmBackend backend(runner, PcmanfmBackend::Flavour::Lxqt);
    EXPECT_EQ(errorOf(backend, kPath), "pcmanfm-qt läuft nicht als Arbeitsfläche (--desktop).");
    EXPECT_TRUE(runner->runs.empty());
}

// For LXQt, persists() reads settings.conf of the profile used by the running --desktop instance,
// under the config home passed as the third argument. Per the rows, WallpaperMode color or none,
// or no WallpaperMode at all, means the picture is forgotten; stretch, zoom, a missing file or
// another instance's profile count as persisting.
TEST(PcmanfmBackend, LxqtInColourOnlyModeForgetsThePictureAtLogout)
{
    const struct {
        const char* what;
        Arguments desktop;
        const char* profile;
        const char* settings;
        bool persists;
    } cases[] = {
        {"colour only, LXQt's profile", {"pcmanfm-qt", "--desktop", "--profile=lxqt"}, "lxqt",
         "[Desktop]\nWallpaperMode=color\n", false},
        {"stretched", {"pcmanfm-qt", "--profile", "lxqt", "--desktop"}, "lxqt",
         "[Desktop]\nBgColor=#000000\nWallpaperMode=stretch\n", true},
        {"the default profile, an older name of colour only", {"pcmanfm-qt", "--desktop"}, "default",
         "[Desktop]\nWallpaperMode=none\n", false},
        {"another instance's profile does not count", {"pcmanfm-qt", "--desktop"}, "other",
         "[Desktop]\nWallpaperMode=color\n", true},
        {"no mode: colour only", {"pcmanfm-qt", "--desktop", "-p", "lxqt"}, "lxqt", "[Desktop]\nBgColor=#000000\n",
         false},
        {"zoomed", {"pcmanfm-qt", "--desktop"}, "default", "[Desktop]\nWallpaperMode=zoom\n", true},
        {"no settings yet", {"pcmanfm-qt", "--desktop", "-p", "lxqt"}, "", "", true},
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        const std::filesystem::path home = config.path().toStdString();
        // An empty profile name writes no settings at all, for the 'no settings yet' row.
        if (*c.profile) {
            std::filesystem::create_directories(home / "pcmanfm-qt" / c.profile);
            std::ofstream(home / "pcmanfm-qt" / c.profile / "settings.conf") << c.settings;
        }
        auto runner = std::make_shared<FakeRunner>();
        // Pid 5 is a pcmanfm-qt without --desktop on profile 'other' and must be ignored. Pid 6
        // carries the row's command line, whose profile is given as --profile=x, --profile x, -p
        // x, or not at all, which means 'default'.
        runner->processes = {{5, {"pcmanfm-qt", "--profile=other"}, false}, {6, c.desktop, false}};
        EXPECT_EQ(PcmanfmBackend(runner, PcmanfmBackend::Flavour::Lxqt, home).persists(), c.persists) << c.what;
    }
}

// Turns the single CommandResult into the error text: not started, timed out, and a nonzero exit
// code with its output each give their own reason, and exit code 0 gives none even when there is
// output.
TEST(CommandResults, FailuresBecomeGermanReasons)
{
    const struct {
        bool started;
        bool timedOut;
        int exitCode;
        const char* output;
        const char* reason;
    } cases[] = {
        {false, false, -1, "", "pcmanfm lässt sich nicht starten (ist es installiert?)."},
        {true, true, -1, "", "pcmanfm antwortet nicht und wurde abgebrochen."},
        {true, false, 2, "no such file", "pcmanfm meldet einen Fehler (Rückgabewert 2): no such file."},
        {true, false, 0, "some chatter", ""},
    };
    for (const auto& c : cases) {
        auto runner = std::make_shared<FakeRunner>();
        // Every run returns this same result, so the outcome of the one pcmanfm call decides the
        // message.
        runner->result = CommandResult{c.started, c.timedOut, c.exitCode, c.output};
        PcmanfmBackend backend(runner, PcmanfmBackend::Flavour::Lxde);
        EXPECT_EQ(errorOf(backend, kPath), c.reason);
    }
}

const std::string kSocket = "/run/user/1000/sway-ipc.1000.77.sock";

// sway is driven by swaymsg on the given socket with "output * bg <quoted path> fill". The user id
// 1000 goes to the scan for other background programs, and the picture is reported as forgotten at
// logout.
TEST(SwayBackend, SetsEveryOutputThroughTheFoundSocketAndForgetsAtLogout)
{
    auto runner = std::make_shared<FakeRunner>();
    SwayBackend backend(runner, kSocket, 1000);
    backend.apply(kPath);
    EXPECT_EQ(runner->runs,
              (std::vector<Call>{{"swaymsg", {"-s", kSocket, "output", "*", "bg", "\"" + kPath + "\"", "fill"}}}));
    EXPECT_EQ(runner->usersAsked, std::vector<unsigned>{1000});
    EXPECT_FALSE(backend.persists());
}

TEST(SwayBackend, GivesEachOutputItsOwnPictureByName)
{
    // Each MonitorPicture pairs a monitor (name, size, geometry, primary flag) with its picture.
    // The second name contains spaces, so output names get the same quoting as paths.
    const std::vector<MonitorPicture> pictures{{{"DP-1", {1920, 1080}, {0, 0, 1920, 1080}, true}, "/d/wallpaper.bmp"},
                                               {{"HDMI A 2", {1080, 1920}, {1920, 0, 1080, 1920}, false}, "/d/m 1.bmp"}};
    auto runner = std::make_shared<FakeRunner>();
    SwayBackend backend(runner, kSocket, 1000);
    // EachOwn tells callers they may pass one picture per monitor to applyEach.
    ASSERT_EQ(backend.monitors(), DesktopBackend::Monitors::EachOwn);
    backend.applyEach(pictures);
    // One swaymsg per named output, in input order, with both the output name and the path quoted.
    EXPECT_EQ(runner->runs,
              (std::vector<Call>{{"swaymsg", {"-s", kSocket, "output", "\"DP-1\"", "bg", "\"/d/wallpaper.bmp\"", "fill"}},
                                 {"swaymsg", {"-s", kSocket, "output", "\"HDMI\\ A\\ 2\"", "bg", "\"/d/m\\ 1.bmp\"", "fill"}}}));

    // A compositor too old to name its outputs: the primary's picture on all.
    std::vector<MonitorPicture> unnamed = pictures;
    unnamed[0].monitor.name.clear();
    unnamed[1].monitor.name.clear();
    runner->runs.clear();
    // With the names empty, a single '*' command uses the picture of the monitor flagged primary,
    // here the first one.
    backend.applyEach(unnamed);
    EXPECT_EQ(runner->runs,
              (std::vector<Call>{{"swaymsg", {"-s", kSocket, "output", "*", "bg", "\"/d/wallpaper.bmp\"", "fill"}}}));
}

// What sway's parser and its shell-like expansion read back is checked with the
// real sway in SwayTest.cpp; here the exact words.
TEST(SwayBackend, QuotesEveryCharacterSwayWouldChange)
{
    const struct {
        std::string path;
        std::string word;
    } cases[] = {
        {"/home/jürgen/kelvanor-1.bmp", "\"/home/jürgen/kelvanor-1.bmp\""},
        {"/home/Jürgen Müller/k.bmp", "\"/home/Jürgen\\ Müller/k.bmp\""},
        {"/a  b", "\"/a\\ \\ b\""},
        {"/it's \"q\"", "\"/it\\'s\\ \\\"q\\\"\""},
        {"/$(reboot)`id`", "\"/\\$\\(reboot\\)\\`id\\`\""},
        {"/back\\slash", "\"/back\\\\slash\""},
        {"/~*?[x];{y},z", "\"/\\~\\*\\?\\[x\\]\\;\\{y\\},z\""},
    };
    // quoted wraps the path in double quotes and backslash-escapes spaces, both quote kinds, $,
    // parentheses, backticks, backslashes, ~, *, ?, brackets, semicolons and braces. Per the last
    // row, commas and letters pass unchanged, non-ASCII ones included.
    for (const auto& c : cases)
        EXPECT_EQ(SwayBackend::quoted(c.path), c.word) << c.path;
}

TEST(SwayBackend, RefusesALineBreak)
{
    auto runner = std::make_shared<FakeRunner>();
    SwayBackend backend(runner, kSocket, 1000);
    // A newline cannot be given to sway, so apply throws before any swaymsg runs.
    EXPECT_EQ(errorOf(backend, "/a\nb.bmp"), "Der Pfad /a\nb.bmp enthält einen Zeilenumbruch, den sway nicht annimmt.");
    EXPECT_TRUE(runner->runs.empty());
}

// Expected refusal: it names the blocking process by pid and command line, says it will not be
// ended, and tells the user how to remove its start from the desktop configuration.
const std::string kCovered =
    "Ein anderes Hintergrundprogramm verdeckt jedes neue Bild (Prozess 42: swaybg -i /home/anna/rot.png -m fill). "
    "Kelvanor beendet keine fremden Programme: Entfernen Sie seinen Start aus der Konfiguration der Arbeitsfläche "
    "(bei sway „exec swaybg …“ oder „output * bg …“) und beenden Sie es.";

// A swaybg started by the compositor (startedByCompositor true) does not block. One the user
// started blocks unless its recorded Wayland socket is a different display from WAYLAND_DISPLAY
// under XDG_RUNTIME_DIR.
TEST(SwayBackend, RefusesWhileABackgroundSwayDidNotStartCoversThePicture)
{
    const ProcessInfo swaysOwn{41, {"swaybg", "-o", "*", "-i", "/old.png", "-m", "fill"}, true};
    const ProcessInfo usersOwn{42, {"swaybg", "-i", "/home/anna/rot.png", "-m", "fill"}, false};
    // The same program, drawing for this compositor or for another session's.
    ProcessInfo onOurs = usersOwn;
    onOurs.waylandSocket = "/run/user/1000/wayland-1";
    ProcessInfo onAnother = usersOwn;
    onAnother.waylandSocket = "/run/user/1000/wayland-2";
    // The two variables are saved and set so that wayland-1 under /run/user/1000 is the backend's
    // own display; they are put back after the loop.
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    const struct {
        std::vector<ProcessInfo> backgrounds;
        std::string error;
    } cases[] = {
        {{}, ""},
        {{swaysOwn}, ""},
        {{swaysOwn, usersOwn}, kCovered},
        {{swaysOwn, onOurs}, kCovered},
        {{swaysOwn, onAnother}, ""},
    };
    for (const auto& c : cases) {
        auto runner = std::make_shared<FakeRunner>();
        runner->processes = c.backgrounds;
        SwayBackend backend(runner, kSocket, 1000);
        EXPECT_EQ(errorOf(backend, kPath), c.error);
        // A refusal runs no swaymsg at all; success runs exactly one.
        EXPECT_EQ(runner->runs.size(), c.error.empty() ? 1u : 0u);
        EXPECT_TRUE(runner->stopped.empty()) << "never ends a program it did not start";
    }
    qputenv("WAYLAND_DISPLAY", display);
    qputenv("XDG_RUNTIME_DIR", runtime);
}

// The file in which the backend keeps the id of the swaybg it started.
class SwaybgTest : public testing::Test {
protected:
    QTemporaryDir temp;
    // The same path for every backend in one test, so a later backend can read the pid an earlier
    // one wrote.
    const std::filesystem::path pidFile = temp.path().toStdString() + "/swaybg.pid";
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>();
};

// SwaybgBackend starts "swaybg -o * -i <path> -m fill" detached and keeps the pid in pidFile. On
// the next apply, a swaybg whose pid matches is its own and gets replaced. Any other swaybg makes
// apply throw kCovered without starting anything, even one the compositor started, unlike
// SwayBackend.
TEST_F(SwaybgTest, RefusesWhileABackgroundItDidNotStartCoversThePicture)
{
    SwaybgBackend backend(runner, pidFile, 1000);
    backend.apply(kPath);
    ASSERT_EQ(runner->detached.size(), 1u);
    EXPECT_EQ(runner->usersAsked, std::vector<unsigned>{1000});

    // Its own earlier swaybg is replaced; one sway started for "output bg" is not.
    runner->processes = {{100, {"swaybg", "-o", "*", "-i", kPath, "-m", "fill"}, false}};
    backend.apply(kPath);
    EXPECT_EQ(runner->detached.size(), 2u);
    // The stored pid is now 101, so that entry is its own, but pid 42 is not.
    runner->processes = {{101, {"swaybg", "-o", "*", "-i", kPath, "-m", "fill"}, false},
                         {42, {"swaybg", "-i", "/home/anna/rot.png", "-m", "fill"}, true}};
    EXPECT_EQ(errorOf(backend, kPath), kCovered);
    EXPECT_EQ(runner->detached.size(), 2u);
}

TEST_F(SwaybgTest, ReplacesTheSwaybgItStartedBefore)
{
    {
        SwaybgBackend backend(runner, pidFile, 1000);
        backend.apply(kPath);
        EXPECT_EQ(runner->detached, (std::vector<Call>{{"swaybg", {"-o", "*", "-i", kPath, "-m", "fill"}}}));
        // With no earlier pid file there is nothing to stop.
        EXPECT_TRUE(runner->stopped.empty());
        EXPECT_FALSE(backend.persists());
    }
    // A later run of the program finds the one of the earlier run.
    SwaybgBackend backend(runner, pidFile, 1000);
    backend.apply(kPath);
    // The new backend reads pid 100 from the file and passes the program name with it, so stop can
    // tell whether that pid still runs swaybg.
    EXPECT_EQ(runner->stopped, (std::vector<std::pair<long long, std::string>>{{100, "swaybg"}}));

    // When the new swaybg cannot start, apply throws and the old one is not stopped, so the stop
    // count stays at one.
    runner->canStart = false;
    EXPECT_EQ(errorOf(backend, kPath), "swaybg lässt sich nicht starten (ist es installiert?).");
    EXPECT_EQ(runner->stopped.size(), 1u) << "the running one stays when the new one fails";
}

// run waits up to the timeout and returns the output without its trailing newline ('a b'). A
// missing program gives started false, and a sleep that outlasts 200 ms gives timedOut.
TEST(SystemProcessRunner, RunsWaitsAndTimesOut)
{
    SystemProcessRunner runner;
    const CommandResult ok = runner.run("sh", {"-c", "echo 'a b'; exit 0"}, 5000);
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.output, "a b");
    EXPECT_EQ(runner.run("false", {}, 5000).exitCode, 1);
    EXPECT_FALSE(runner.run("kelvanor-no-such-program", {}, 5000).started);
    EXPECT_TRUE(runner.run("sleep", {"10"}, 200).timedOut);
}

// isRunning matches a program name together with one argument word in the real process table. stop
// is given the program name too, and leaves a pid alone when its program differs.
TEST(SystemProcessRunner, FindsAndStopsOnlyTheNamedProgram)
{
    SystemProcessRunner runner;
    QProcess sleeper;
    // The unusual argument 31.5 keeps this sleep apart from any other sleep on the machine.
    sleeper.start("sleep", {"31.5"});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The new command line shows only once the exec has set it up, which on a
    // loaded machine may be a moment after waitForStarted() returns.
    const QDeadlineTimer deadline(10000);
    // Polls every 10 ms for at most 10 s.
    while (!runner.isRunning("sleep", "31.5") && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(runner.isRunning("sleep", "31.5"));
    EXPECT_FALSE(runner.isRunning("sleep", "--desktop"));
    EXPECT_FALSE(runner.isRunning("pcmanfm", "31.5"));

    runner.stop(sleeper.processId(), "swaybg");
    // If the process is still there after 300 ms, the stop with the wrong name sent nothing.
    EXPECT_FALSE(sleeper.waitForFinished(300)) << "a reused id of another program is left alone";
    runner.stop(sleeper.processId(), "sleep");
    EXPECT_TRUE(sleeper.waitForFinished(5000));
}

// A process that ends between the open of its /proc file and the read is
// gone, not an error: made to happen here every time, not by chance.
TEST(SystemProcessRunner, AProcessThatEndsBetweenOpenAndReadIsGone)
{
    // The child pauses until it is killed, so its /proc files exist while they are opened.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;)
            ::pause();
    }
    const std::string proc = "/proc/" + std::to_string(child) + "/";
    // Both files are opened while the child lives; then the child is killed and reaped, so the
    // descriptors point at a process that no longer exists.
    const int cmdline = ::open((proc + "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    const int environ = ::open((proc + "environ").c_str(), O_RDONLY | O_CLOEXEC);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Checked only after the kill, so the child is reaped even when an open failed.
    ASSERT_GE(cmdline, 0);
    ASSERT_GE(environ, 0);

    // Reading cmdline of the vanished process gives nullopt, meaning gone, rather than an error.
    EXPECT_EQ(procEntries(cmdline), std::nullopt);
    const auto environment = procEntries(environ); // the kernel gives an empty file here
    // environ may read as nullopt or as an empty list; both are accepted.
    EXPECT_TRUE(!environment || environment->empty());
    ::close(cmdline);
    ::close(environ);
}

// processesOf returns the pid, argument words and startedByCompositor flag of the user's processes
// whose program is listed. Per the checks, the flag is set when the process environment holds
// WAYLAND_SOCKET.
TEST(SystemProcessRunner, FindsTheUsersBackgroundProgramsAndWhoStartedThem)
{
    SystemProcessRunner runner;
    const struct {
        const char* argument;
        bool handedSocket;
    } cases[] = {{"31.6", false}, {"31.7", true}};
    std::vector<std::unique_ptr<QProcess>> sleepers;
    for (const auto& c : cases) {
        auto sleeper = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first, so an inherited WAYLAND_SOCKET cannot make the unflagged sleep look
        // started by the compositor.
        environment.remove("WAYLAND_SOCKET");
        if (c.handedSocket)
            environment.insert("WAYLAND_SOCKET", "3");
        sleeper->setProcessEnvironment(environment);
        sleeper->start("sleep", {c.argument});
        ASSERT_TRUE(sleeper->waitForStarted());
        sleepers.push_back(std::move(sleeper));
    }
    // Both sleeps run as the current user, so both must be found with their last argument.
    const std::vector<ProcessInfo> found = runner.processesOf({"swaybg", "sleep"}, ::getuid());
    for (std::size_t i = 0; i < sleepers.size(); ++i) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const ProcessInfo& p) { return p.pid == sleepers[i]->processId(); });
        ASSERT_NE(it, found.end()) << cases[i].argument;
        EXPECT_EQ(it->arguments.back(), cases[i].argument);
        EXPECT_EQ(it->startedByCompositor, cases[i].handedSocket) << cases[i].argument;
    }
    // A uid one higher must not return this test's sleep.
    for (const ProcessInfo& other : runner.processesOf({"sleep"}, ::getuid() + 1))
        EXPECT_NE(other.pid, sleepers.front()->processId()) << "another user's processes";
    // Killed and waited for, so no sleep outlives the test.
    for (auto& sleeper : sleepers) {
        sleeper->kill();
        sleeper->waitForFinished();
    }
}

} // namespace
} // namespace kelvanor
