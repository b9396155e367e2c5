/*
 * Tests TrayIcon against RecordingActions, which logs each call as a tag in one string, and an
 * opener lambda that records each path it is given and returns openerWorks. Errors are sent to
 * stderr, and stderrOf captures whatever one step writes there. With these, the tests check the
 * menu order, the activation reasons, when the log item is enabled, how documents are opened and
 * reported, and the once-per-reason install messages. The program icon test checks that each
 * listed pixmap size is available.
 */
#include "TrayIcon.h"

#include "ErrorReport.h"
#include "Error.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvanor {
namespace {

// Each override appends its tag, so the order of calls can be compared as a single string, for
// example "change;settings;end;".
class RecordingActions : public TrayActions {
public:
    void showSettingsWindow() override { calls += "settings;"; }
    void changeWallpaperNow() override
    {
        calls += "change;";
        // The tag is recorded before the throw, so a test can see that the handler ran even though
        // it failed.
        if (!changeError.empty())
            throw Error(changeError);
    }
    void endProgram() override { calls += "end;"; }
    std::string logPath() const override { return log; }
    std::string helpPath() const override { return help; }

    std::string calls;
    std::string changeError;
    std::string log;
    std::string help;
};

class TrayIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        // This must run before any item is triggered, because a message box would block the test
        // waiting for a click.
        reportErrorsOnStderr(); // a box would wait for a click
        ASSERT_TRUE(folder.isValid());
        // Only paths are set here. The files do not exist until a test writes them.
        actions.log = folder.filePath(QStringLiteral("anna.xls")).toStdString();
        actions.help = folder.filePath(QStringLiteral("Hilfe.html")).toStdString();
    }

    // Runs what the user does and returns what reached stderr.
    template <typename Step>
    std::string stderrOf(Step step)
    {
        // gtest's internal capture holds stderr until GetCapturedStderr returns it, so a step's
        // whole output comes back as one string.
        testing::internal::CaptureStderr();
        step();
        return testing::internal::GetCapturedStderr();
    }

    QTemporaryDir folder;
    RecordingActions actions;
    std::vector<std::string> opened;
    // The lambda captures this and reads openerWorks only when it is called. openerWorks is
    // declared after tray, so it is initialised after tray has been constructed.
    TrayIcon tray{actions, [this](const QString& path) {
                      opened.push_back(path.toStdString());
                      return openerWorks;
                  }};
    bool openerWorks = true;
};

TEST_F(TrayIconTest, MenuHoldsTheFiveItemsAndTwoSeparatorsInOrder)
{
    QStringList shown;
    // Separators are written as "-", so the list shows both the item texts and where the
    // separators fall.
    for (const QAction* action : tray.PM.actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(shown, (QStringList{"Hilfe", "-", "Bild wechseln", "Logdatei Anzeigen", "Einstellungen", "-", "Beenden"}));
    // The entries at index 1 and 5 must be the very objects held in N2 and N1.
    EXPECT_EQ(tray.N2, tray.PM.actions().at(1));
    EXPECT_EQ(tray.N1, tray.PM.actions().at(5));
}

// Each reason must map to the number listed beside it, and only DoubleClick may reach an action.
// Unknown maps to 0.
TEST_F(TrayIconTest, OnlyTheDoubleClickActs)
{
    // A context request opens PM through the tray itself; nothing else acts.
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        int message;
        const char* calls;
    } cases[] = {
        {QSystemTrayIcon::DoubleClick, 0x203, "settings;"},
        {QSystemTrayIcon::Context, 0x205, ""},
        {QSystemTrayIcon::Trigger, 0x202, ""},
        {QSystemTrayIcon::MiddleClick, 0x208, ""},
        {QSystemTrayIcon::Unknown, 0, ""},
    };
    for (const auto& c : cases) {
        actions.calls.clear();
        EXPECT_EQ(TrayIcon::trayMessage(c.reason), c.message);
        tray.WMTrayNotify(TrayIcon::trayMessage(c.reason));
        EXPECT_EQ(actions.calls, c.calls) << c.message;
    }
}

TEST_F(TrayIconTest, LogItemEnabledOnlyWhileTheLogIsAFile)
{
    // aboutToShow is emitted directly, just as opening the menu would, because that is when the
    // log item's state is refreshed.
    tray.PM.aboutToShow();
    EXPECT_FALSE(tray.M_Protokoll->isEnabled());

    test::writeFile(actions.log, "start\r\n");
    tray.PM.aboutToShow();
    EXPECT_TRUE(tray.M_Protokoll->isEnabled());

    // The file is removed and a folder of the same name is made, so the path exists but is not a
    // regular file.
    std::remove(actions.log.c_str());
    ::mkdir(actions.log.c_str(), 0755); // a folder of that name is no log
    tray.PM.aboutToShow();
    EXPECT_FALSE(tray.M_Protokoll->isEnabled());
    EXPECT_TRUE(tray.M_Wechsel->isEnabled() && tray.Hilfe1->isEnabled() && tray.Beenden1->isEnabled());
}

// Triggering the items in order must reach the actions in the same order.
TEST_F(TrayIconTest, ItemsReachTheMainWindow)
{
    tray.M_Wechsel->trigger();
    tray.M_Einstellungen->trigger();
    tray.Beenden1->trigger();
    EXPECT_EQ(actions.calls, "change;settings;end;");
}

// With both files present, nothing reaches stderr, and the opener gets the help path first and
// then the log path.
TEST_F(TrayIconTest, DocumentsOpenWithTheDesktop)
{
    test::writeFile(actions.help, "<html></html>");
    test::writeFile(actions.log, "start\r\n");
    EXPECT_EQ(stderrOf([&] {
                  tray.Hilfe1->trigger();
                  tray.M_Protokoll->trigger();
              }),
              "");
    EXPECT_EQ(opened, (std::vector<std::string>{actions.help, actions.log}));
}

TEST_F(TrayIconTest, MissingDocumentsReportOrStayQuiet)
{
    // A log deleted after the menu opened: nothing happens.
    EXPECT_EQ(stderrOf([&] { tray.M_Protokoll->trigger(); }), "");
    // A missing help page: a German message, the program goes on.
    EXPECT_EQ(stderrOf([&] { tray.Hilfe1->trigger(); }), "Kelvanor: Datei " + actions.help + " kann nicht geöffnet werden\n");
    // Neither item reached the opener, so a missing file is caught before anything is opened.
    EXPECT_TRUE(opened.empty());
}

// When the opener returns false, both items report the same install hint, even though the opener
// was still called for each.
TEST_F(TrayIconTest, WithoutAProgramToOpenDocumentsTheMessageSaysWhatToInstall)
{
    test::writeFile(actions.help, "<html></html>");
    test::writeFile(actions.log, "start\r\n");
    openerWorks = false;
    const std::string install =
        " kann nicht geöffnet werden: Kein Programm zum Öffnen gefunden. Bitte das Paket xdg-utils installieren "
        "(sudo apt install xdg-utils).\n";
    EXPECT_EQ(stderrOf([&] { tray.Hilfe1->trigger(); }), "Kelvanor: Datei " + actions.help + install);
    EXPECT_EQ(stderrOf([&] { tray.M_Protokoll->trigger(); }), "Kelvanor: Datei " + actions.log + install);
    EXPECT_EQ(opened.size(), 2u);
}

// The Error thrown by the handler is caught and printed with the program's prefix. The calls
// string shows that only the change action ran.
TEST_F(TrayIconTest, AnErrorInAHandlerIsReportedAndStaysThere)
{
    actions.changeError = "Datei x.jpg kann nicht geöffnet werden";
    EXPECT_EQ(stderrOf([&] { tray.M_Wechsel->trigger(); }), "Kelvanor: Datei x.jpg kann nicht geöffnet werden\n");
    EXPECT_EQ(actions.calls, "change;");
}

TEST_F(TrayIconTest, InstallProblemsWithoutANotificationAreaGoToStderrOncePerReason)
{
    // The offscreen platform has no notification area, so the install problems below have to go to
    // stderr.
    tray.CreateTrayIcon(); // the offscreen platform has no notification area
    EXPECT_EQ(stderrOf([&] {
                  tray.showInstallProblem(QStringLiteral("Hintergrund nicht gesetzt"));
                  tray.showInstallProblem(QStringLiteral("vergisst das Hintergrundbild"));
                  // This repeats the first reason, so it prints nothing. Only the two different
                  // reasons appear.
                  tray.showInstallProblem(QStringLiteral("Hintergrund nicht gesetzt"));
              }),
              "Kelvanor: Hintergrund nicht gesetzt\nKelvanor: vergisst das Hintergrundbild\n");
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.isShown());
}

// QIcon::pixmap may return a smaller pixmap than asked when it has no source large enough, so an
// exact size proves the icon has that size.
TEST(ProgramIcon, HasEverySize)
{
    const QIcon icon = programIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
}

} // namespace
} // namespace kelvanor
