#include "SingleInstance.h"

#include "EnvironmentScope.h"
#include "Error.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvanor {
namespace {

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        folder = base.filePath(QStringLiteral("kelvanor/")).toStdString();
        ensurePrivateFolder(folder);
    }

    QTemporaryDir base;
    std::string folder;
};

TEST_F(SingleInstanceTest, PrivateFolderIsMadeAndChecked)
{
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_NO_THROW(ensurePrivateFolder(folder)); // an existing own folder is fine

    const std::string open = base.filePath(QStringLiteral("open/")).toStdString();
    ::mkdir(open.c_str(), 0755);
    const std::string link = base.filePath(QStringLiteral("link")).toStdString();
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    const std::string file = base.filePath(QStringLiteral("file")).toStdString();
    test::writeFile(file, "");
    for (const std::string& refused : {open, link, file, std::string("/")})
        EXPECT_THROW(ensurePrivateFolder(refused), Error) << refused;
    // Refused, and left as it was.
    ::lstat(open.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(SingleInstanceTest, AnotherUsersFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the folder to another user";
    const std::string foreign = base.filePath(QStringLiteral("foreign/")).toStdString();
    ::mkdir(foreign.c_str(), 0700);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_THROW(ensurePrivateFolder(foreign), Error);
}

// Without a runtime folder, another user's /tmp/kelvanor-<uid>/ must not take
// the guard away: a folder of a fresh name serves, and every later start finds
// the same one through the record in the user's data folder.
TEST_F(SingleInstanceTest, AnotherUsersTemporaryFolderIsPassedBy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make the folder as another user";
    const std::string temporary = base.filePath(QStringLiteral("tmp")).toStdString();
    ::mkdir(temporary.c_str(), 01777);
    const std::string squatted = temporary + "/kelvanor-" + std::to_string(::geteuid()) + "/";
    ::mkdir(squatted.c_str(), 0700);
    ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
    const test::EnvironmentScope noRuntime("XDG_RUNTIME_DIR", nullptr);
    const test::EnvironmentScope data("XDG_DATA_HOME", base.filePath(QStringLiteral("data")).toLocal8Bit());

    const std::string chosen = instanceFolder(temporary);
    EXPECT_NE(chosen, squatted);
    EXPECT_TRUE(chosen.starts_with(temporary + "/kelvanor-")) << chosen;
    EXPECT_NO_THROW(ensurePrivateFolder(chosen));
    EXPECT_EQ(instanceFolder(temporary), chosen);

    {
        SingleInstance first(chosen);
        ASSERT_TRUE(first.claim());
        EXPECT_FALSE(SingleInstance(instanceFolder(temporary)).claim());
    }

    // A recorded folder that another user has made since is not taken either.
    std::filesystem::remove_all(chosen);
    ::mkdir(chosen.c_str(), 0700);
    ASSERT_EQ(::chown(chosen.c_str(), 65534, 65534), 0);
    const std::string renewed = instanceFolder(temporary);
    EXPECT_NE(renewed, chosen);
    EXPECT_NO_THROW(ensurePrivateFolder(renewed));
}

TEST_F(SingleInstanceTest, SecondStartHandsItsCommandsToTheFirst)
{
    SingleInstance first(folder);
    ASSERT_TRUE(first.claim());
    first.listen();
    QSignalSpy received(&first, &SingleInstance::commandReceived);

    SingleInstance second(folder);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.send("next", 2000));
    EXPECT_TRUE(second.send("settings", 2000));
    while (received.size() < 2 && received.wait(5000)) {
    }
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), "next");
    EXPECT_EQ(received.at(1).at(0).toByteArray(), "settings");
}

// A command may open a box: its loop runs while the sender has gone and its
// connection is deleted. Nothing of that connection may be used afterwards
// (the sanitizer build sees a use after free), and the command runs once.
TEST_F(SingleInstanceTest, CommandMayRunAModalLoopAfterTheSenderLeft)
{
    SingleInstance program(folder);
    ASSERT_TRUE(program.claim());
    program.listen();
    std::vector<QByteArray> handled;
    QObject::connect(&program, &SingleInstance::commandReceived, [&handled](const QByteArray& command) {
        handled.push_back(command);
        QEventLoop box;
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
    });
    QSignalSpy received(&program, &SingleInstance::commandReceived);
    for (const char* command : {"next", "next", "quit"})
        EXPECT_TRUE(SingleInstance(folder).send(command, 2000));
    while (received.size() < 3 && received.wait(5000)) {
    }
    QTest::qWait(400); // the last loop ends
    EXPECT_EQ(handled, (std::vector<QByteArray>{"next", "next", "quit"}));
}

TEST_F(SingleInstanceTest, NobodyListeningMeansNoProgram)
{
    EXPECT_FALSE(SingleInstance(folder).send("next", 200));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashDoesNotBlockTheNextStart)
{
    {
        SingleInstance crashed(folder);
        ASSERT_TRUE(crashed.claim());
        crashed.listen();
    }
    // What a killed program leaves: the socket file, no listener, the lock free.
    test::writeFile(folder + "socket", "");
    SingleInstance next(folder);
    ASSERT_TRUE(next.claim());
    next.listen();
    QSignalSpy received(&next, &SingleInstance::commandReceived);
    EXPECT_TRUE(SingleInstance(folder).send("quit", 2000));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), "quit");
}

TEST_F(SingleInstanceTest, AnotherUserIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // Open the folder and the socket to everybody, so that only the peer check stands.
    SingleInstance program(folder);
    ASSERT_TRUE(program.claim());
    program.listen();
    ::chmod(folder.c_str(), 0777);
    ::chmod((folder + "socket").c_str(), 0777);
    ::chmod(base.path().toLocal8Bit().constData(), 0755);
    QSignalSpy received(&program, &SingleInstance::commandReceived);

    QProcess stranger;
    stranger.start(QStringLiteral("setpriv"),
                   {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QCoreApplication::applicationFilePath(),
                    "--send", QString::fromStdString(folder), "quit"});
    // The program's loop stays still until the stranger is done, so its connection is
    // refused only after it has written: a refusal before that would fail its write.
    ASSERT_TRUE(stranger.waitForFinished(30000));
    EXPECT_EQ(stranger.exitCode(), 0) << stranger.readAllStandardError().toStdString(); // it could connect
    received.wait(500); // give a wrongly accepted command the chance to arrive
    EXPECT_EQ(received.size(), 0);

    // The program still hears its own user.
    EXPECT_TRUE(SingleInstance(folder).send("next", 2000));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), "next");
}

} // namespace
} // namespace kelvanor
