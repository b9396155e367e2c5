// KDE Plasma and XFCE on the test's private bus: Plasma through a stand-in that
// records the script, XFCE through the real xfconfd.

#include "DesktopWallpaperInstaller.h"
#include "PlasmaBackend.h"
#include "XfconfBackend.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kelvanor {
namespace {

namespace fs = std::filesystem;

// A data folder whose path needs every kind of quoting.
class BusTest : public testing::Test {
protected:
    QTemporaryDir temp;
    // The store's folder: install copies the picture here, and tests read the copy's path back
    // through WallpaperStore(data).current().
    fs::path data = fs::path(temp.path().toStdString()) / "Daten \"mit\" Ümläuten\\ und 'Strich'" / "kelvanor";
    // The source picture, holding just the two bytes "BM" written in SetUp.
    fs::path wallpaper = fs::path(temp.path().toStdString()) / "kelvanor.bmp";

    void SetUp() override { std::ofstream(wallpaper) << "BM"; }

    // Pairs a backend with a WallpaperStore on data. Per the tests, the store has a current file
    // only after the backend succeeded, and the backend receives that copy's path.
    DesktopWallpaperInstaller makeInstaller(std::unique_ptr<DesktopBackend> backend)
    {
        return DesktopWallpaperInstaller(std::move(backend), std::make_unique<WallpaperStore>(data));
    }
};

class PlasmaTest : public BusTest {
protected:
    // Runs the program at PLASMA_STANDIN with the record path, where the received script lands.
    // Per ReportsTheScriptError, the extra argument "fail" makes it answer with a script error.
    QProcess standIn;
    QString record = temp.path() + "/script.js";

    void startStandIn(const QStringList& extra = {})
    {
        standIn.start(PLASMA_STANDIN, QStringList{record} + extra);
        // Its first output is taken as the sign that it is ready; the test waits at most 10 s.
        ASSERT_TRUE(standIn.waitForReadyRead(10000)) << "the stand-in did not start";
    }
    void TearDown() override
    {
        // Ends the process after each test; in SaysSoWhenPlasmaDoesNotRun it was never started.
        standIn.terminate();
        standIn.waitForFinished(5000);
    }
    std::string recordedScript()
    {
        QFile file(record);
        // Empty when no script was recorded.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
};

TEST_F(PlasmaTest, SendsTheScriptWithTheFreshFile)
{
    startStandIn();
    const InstallOutcome outcome = makeInstaller(std::make_unique<PlasmaBackend>())
        .install(wallpaper.string(), wallpaper.string());
    ASSERT_TRUE(outcome.installed) << outcome.problem;
    EXPECT_TRUE(outcome.persists);
    EXPECT_EQ(outcome.desktop, "KDE Plasma");

    const fs::path fresh = *WallpaperStore(data).current();
    // The script must equal plasmaWallpaperScript for the stored copy, not for the source, and
    // must contain the copy's fully percent-encoded file URL, so the heavily quoted folder name
    // survives.
    EXPECT_EQ(recordedScript(), plasmaWallpaperScript(fresh.string()));
    EXPECT_NE(recordedScript().find(QUrl::fromLocalFile(QString::fromStdString(fresh.string()))
                                        .toString(QUrl::FullyEncoded)
                                        .toStdString()),
              std::string::npos);
}

TEST_F(PlasmaTest, ReportsTheScriptError)
{
    startStandIn({"fail"});
    const InstallOutcome outcome = makeInstaller(std::make_unique<PlasmaBackend>())
        .install(wallpaper.string(), wallpaper.string());
    EXPECT_FALSE(outcome.installed);
    EXPECT_EQ(outcome.problem, "Das Hintergrundbild konnte nicht gesetzt werden: Plasma meldet einen Fehler: "
                               "Zeile 4: desktops is not defined");
    // After the failure the store has no current file.
    EXPECT_FALSE(WallpaperStore(data).current());
}

TEST_F(PlasmaTest, SaysSoWhenPlasmaDoesNotRun)
{
    // No helper process runs, so org.kde.plasmashell is missing from the bus.
    const InstallOutcome outcome = makeInstaller(std::make_unique<PlasmaBackend>())
        .install(wallpaper.string(), wallpaper.string());
    EXPECT_FALSE(outcome.installed);
    EXPECT_EQ(outcome.problem, "Das Hintergrundbild konnte nicht gesetzt werden: Plasma läuft nicht "
                               "(org.kde.plasmashell ist nicht erreichbar).");
}

class XfconfTest : public BusTest {
protected:
    // Calls the xfconf service synchronously on the session bus; a failure comes back as an
    // ErrorMessage reply, not as an exception.
    static QDBusMessage xfconf(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf",
                                                           method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call);
    }

    void SetUp() override
    {
        BusTest::SetUp();
        // xfconfd starts on the first call; each test begins without backdrop settings.
        xfconf("ResetProperty", {"xfce4-desktop", "/backdrop", true});
    }

    static void set(const QString& property, const QVariant& value)
    {
        const QDBusMessage reply =
            xfconf("SetProperty", {"xfce4-desktop", property, QVariant::fromValue(QDBusVariant(value))});
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    static QVariantMap backdrop()
    {
        const QDBusMessage reply = xfconf("GetAllProperties", {"xfce4-desktop", "/backdrop"});
        QVariantMap properties;
        if (reply.type() != QDBusMessage::ErrorMessage)
            reply.arguments().constFirst().value<QDBusArgument>() >> properties;
        return properties;
    }

    static XfconfBackend::MonitorNames monitors()
    {
        // Two fixed monitor names, which the backend uses only when no last-image property exists
        // yet.
        return [] { return std::vector<std::string>{"HDMI-1", "eDP-1"}; };
    }
};

TEST_F(XfconfTest, SetsEveryLastImageThatExistsAndNothingElse)
{
    set("/backdrop/screen0/monitorVirtual-1/workspace0/last-image", "/alt/a.jpg");
    set("/backdrop/screen0/monitorVirtual-1/workspace1/last-image", "/alt/b.jpg");
    set("/backdrop/screen0/monitor0/workspace0/last-image", "/alt/c.jpg");
    set("/backdrop/screen0/monitorVirtual-1/workspace0/image-style", 5);

    // Every existing last-image key, across monitors and workspaces, gets the stored copy. Style 5
    // stays, and because keys already exist, none are added for HDMI-1 or eDP-1.
    const InstallOutcome outcome =
        makeInstaller(std::make_unique<XfconfBackend>(monitors())).install(wallpaper.string(), wallpaper.string());
    ASSERT_TRUE(outcome.installed) << outcome.problem;
    const QString fresh = QString::fromStdString(WallpaperStore(data).current()->string());
    const QVariantMap expected{
        {"/backdrop/screen0/monitorVirtual-1/workspace0/last-image", fresh},
        {"/backdrop/screen0/monitorVirtual-1/workspace1/last-image", fresh},
        {"/backdrop/screen0/monitor0/workspace0/last-image", fresh},
        {"/backdrop/screen0/monitorVirtual-1/workspace0/image-style", 5},
    };
    EXPECT_EQ(backdrop(), expected);
}

TEST_F(XfconfTest, AStyleThatShowsNoPictureBecomesStretched)
{
    // Workspace i holds row i; style 0 shows no picture and becomes 3, while other styles and an
    // unset style are kept.
    const QString monitor = "/backdrop/screen0/monitorVirtual-1/workspace";
    const struct {
        QVariant style;
        QVariant expected;
    } cases[] = {
        {0, 3},  // "None": only the colour would show
        {1, 1},  // centred
        {5, 5},  // zoomed
        {QVariant(), QVariant()},  // xfdesktop's default shows the picture
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        set(monitor + QString::number(i) + "/last-image", "/alt/a.jpg");
        if (cases[i].style.isValid())
            set(monitor + QString::number(i) + "/image-style", cases[i].style);
    }
    const InstallOutcome outcome =
        makeInstaller(std::make_unique<XfconfBackend>(monitors())).install(wallpaper.string(), wallpaper.string());
    ASSERT_TRUE(outcome.installed) << outcome.problem;
    const QVariantMap properties = backdrop();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(properties.value(monitor + QString::number(i) + "/image-style"), cases[i].expected) << i;
}

TEST_F(XfconfTest, CreatesOnePerScreenWhenNoneExists)
{
    // With no backdrop keys at all, one last-image is created per monitor name under
    // screen0/monitor<name>/workspace0, and nothing else.
    const InstallOutcome outcome =
        makeInstaller(std::make_unique<XfconfBackend>(monitors())).install(wallpaper.string(), wallpaper.string());
    ASSERT_TRUE(outcome.installed) << outcome.problem;
    EXPECT_EQ(outcome.desktop, "XFCE");
    const QString fresh = QString::fromStdString(WallpaperStore(data).current()->string());
    const QVariantMap expected{
        {"/backdrop/screen0/monitorHDMI-1/workspace0/last-image", fresh},
        {"/backdrop/screen0/monitoreDP-1/workspace0/last-image", fresh},
    };
    EXPECT_EQ(backdrop(), expected);
}

} // namespace
} // namespace kelvanor
