#include "SingleInstance.h"

#include "Error.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
