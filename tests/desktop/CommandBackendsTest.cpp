#include "CommandBackends.h"
#include "Error.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace kelvanor {
namespace {

using Arguments = std::vector<std::string>;

struct Call {
    std::string program;
    Arguments arguments;
    bool operator==(const Call&) const = default;
};

// Records every command instead of running it.
struct FakeRunner : ProcessRunner {
    std::vector<Call> runs;
    std::vector<Call> detached;
    std::vector<std::pair<long long, std::string>> stopped;
    std::vector<Call> runningAsked;
    bool running = true;
    CommandResult result{true, false, 0, ""};
    long long nextPid = 100;
    bool canStart = true;

    CommandResult run(const std::string& program, const Arguments& arguments, int timeoutMs) override
    {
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
};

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
    runner->running = false;
    PcmanfmBackend backend(runner, PcmanfmBackend::Flavour::Lxqt);
    EXPECT_EQ(errorOf(backend, kPath), "pcmanfm-qt läuft nicht als Arbeitsfläche (--desktop).");
    EXPECT_TRUE(runner->runs.empty());
}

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
        runner->result = CommandResult{c.started, c.timedOut, c.exitCode, c.output};
        PcmanfmBackend backend(runner, PcmanfmBackend::Flavour::Lxde);
        EXPECT_EQ(errorOf(backend, kPath), c.reason);
    }
}

TEST(SwayBackend, SetsEveryOutputAndForgetsAtLogout)
{
    auto runner = std::make_shared<FakeRunner>();
    SwayBackend backend(runner);
    backend.apply(kPath);
    EXPECT_EQ(runner->runs, (std::vector<Call>{{"swaymsg", {"output", "*", "bg", kPath, "fill"}}}));
    EXPECT_FALSE(backend.persists());
}

TEST(SwayBackend, RefusesPathsThatSwayWouldExpand)
{
    const struct {
        std::string path;
        bool passes;
    } cases[] = {
        {kPath, true},
        {"/home/jürgen/.local/share/kelvanor/kelvanor-1.bmp", true},
        {"/home/a b/kelvanor-1.bmp", false},
        {"/home/$(reboot)/kelvanor-1.bmp", false},
        {"/home/`id`/kelvanor-1.bmp", false},
        {"/home/\"q\"/kelvanor-1.bmp", false},
        {"/home/it's/kelvanor-1.bmp", false},
        {"/home/*/kelvanor-1.bmp", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwayBackend::passesUnchanged(c.path), c.passes) << c.path;
        auto runner = std::make_shared<FakeRunner>();
        SwayBackend backend(runner);
        EXPECT_EQ(errorOf(backend, c.path).empty(), c.passes) << c.path;
        EXPECT_EQ(runner->runs.size(), c.passes ? 1u : 0u) << c.path;
    }
}

TEST(SwaybgBackend, ReplacesTheSwaybgItStartedBefore)
{
    QTemporaryDir temp;
    const std::filesystem::path pidFile = temp.path().toStdString() + "/swaybg.pid";
    auto runner = std::make_shared<FakeRunner>();
    {
        SwaybgBackend backend(runner, pidFile);
        backend.apply(kPath);
        EXPECT_EQ(runner->detached, (std::vector<Call>{{"swaybg", {"-o", "*", "-i", kPath, "-m", "fill"}}}));
        EXPECT_TRUE(runner->stopped.empty());
        EXPECT_FALSE(backend.persists());
    }
    // A later run of the program finds the one of the earlier run.
    SwaybgBackend backend(runner, pidFile);
    backend.apply(kPath);
    EXPECT_EQ(runner->stopped, (std::vector<std::pair<long long, std::string>>{{100, "swaybg"}}));

    runner->canStart = false;
    EXPECT_EQ(errorOf(backend, kPath), "swaybg lässt sich nicht starten (ist es installiert?).");
    EXPECT_EQ(runner->stopped.size(), 1u) << "the running one stays when the new one fails";
}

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

TEST(SystemProcessRunner, FindsAndStopsOnlyTheNamedProgram)
{
    SystemProcessRunner runner;
    QProcess sleeper;
    sleeper.start("sleep", {"31.5"});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_TRUE(runner.isRunning("sleep", "31.5"));
    EXPECT_FALSE(runner.isRunning("sleep", "--desktop"));
    EXPECT_FALSE(runner.isRunning("pcmanfm", "31.5"));

    runner.stop(sleeper.processId(), "swaybg");
    EXPECT_FALSE(sleeper.waitForFinished(300)) << "a reused id of another program is left alone";
    runner.stop(sleeper.processId(), "sleep");
    EXPECT_TRUE(sleeper.waitForFinished(5000));
}

} // namespace
} // namespace kelvanor
