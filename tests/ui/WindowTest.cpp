// The settings window's handlers: the two buttons, the browse button, the
// check boxes that act at once, the list's double click, the showing, the
// keyboard, and what becomes of wrong input.

#include "WindowTestSupport.h"

#include "CatalogueView.h"
#include "ControlTypes.h"
#include "FormatEdit.h"
#include "LeftTextCheckBox.h"
#include "UpDownEx.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QCloseEvent>
#include <QScrollBar>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <regex>
#include <gmock/gmock.h>

namespace kelvanor::test {
namespace {

using ::testing::HasSubstr;

// Each helper looks its control up by object name through find, so renaming a child of the window
// breaks these tests; settings() reads the file afresh at every call.
class Window : public WindowTest {
protected:
    TFormatEdit* BildPath() const { return find<TFormatEdit>("BildPath"); }
    TFormatEdit* Endung() const { return find<TFormatEdit>("Endung"); }
    TIntEdit* Interval() const { return find<TIntEdit>("Interval"); }
    QCheckBox* box(const char* name) const { return find<QCheckBox>(name); }
    CatalogueView* LV() const { return find<CatalogueView>("LV"); }
    void click(const char* button) const { find<QAbstractButton>(button)->click(); }
    std::string settings() const { return readFile(folders.ini()); }
    // Gives -1 when the selection is empty, otherwise the first selected row.
    int selectedRow() const
    {
        const QModelIndexList rows = LV()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // The centre of a row in viewport coordinates, which the mouse clicks on LV()->viewport()
    // below expect.
    QPoint rowCentre(int row) const { return LV()->visualRect(window->engine().FBildListe.index(row)).center(); }
    // Numbering from 100 gives every name three digits, so their text order follows i.
    void addPictures(int count)
    {
        for (int i = 0; i < count; ++i)
            folders.addJpeg("bild" + std::to_string(100 + i) + ".jpg");
    }
};

// Each control is moved off its stored value before OK, so every settings line checked below can
// only have come from that control.
TEST_F(Window, OkTakesEveryControlIntoTheSettingsAndHides)
{
    folders.addJpeg("a.jpg");
    folders.addJpeg("andere/b.jpg");
    folders.addJpeg("andere/tief/c.jpg");
    startWith("Wechselzeit=0\r\nProtokoll=0\r\nBildZufall=0\r\nDualmonitor=0\r\nInclusive=0\r\nErweiterung=xls\r\n");
    show();
    const std::string other = folders.bilder() + "andere/";
    BildPath()->SetText(QString::fromStdString(other));
    Interval()->SetValue(30);
    box("Protokoll")->setChecked(true);
    box("BildZufall")->setChecked(true);
    // These two are clicked rather than set, because both act on the click itself.
    click("DualMonitor");
    click("Inclusive");
    // It is typed in capitals, so the lower-cased Erweiterung=log below shows that OK normalises
    // it.
    Endung()->SetText(QStringLiteral("LOG"));
    find<QComboBox>("Anpassung")->setCurrentIndex(2);
    click("OK");

    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(catcher.messages.empty());
    const std::string lines[] = {"Bilderverzeichnis=" + other, "Wechselzeit=30", "Protokoll=1", "BildZufall=1",
                                 "Dualmonitor=1", "Inclusive=1", "Erweiterung=log", "Anpassung=2"};
    for (const std::string& line : lines)
        EXPECT_THAT(settings(), HasSubstr(line + "\r\n"));
    const WallpaperEngine& e = window->engine();
    EXPECT_EQ(e.FBildPath, other);
    EXPECT_EQ(e.FWechselzeit, 30);
    EXPECT_TRUE(e.FProtokoll && e.FBildZufall && e.FDualMonitor && e.FInclusive);
    EXPECT_EQ(e.FEndung, "log");
    EXPECT_EQ(e.FAnpassung, PictureFit::Fit);
    // The folder typed by hand is catalogued, with its sub-folders.
    ASSERT_EQ(e.FBildListe.count(), 2);
    // The two are andere/b.jpg and andere/tief/c.jpg; a.jpg lies above the typed folder, and row
    // 0's caption is the file name without its folder.
    EXPECT_EQ(e.FBildListe.caption(0), "b.jpg");
    EXPECT_EQ(Endung()->Text(), QStringLiteral("log"));
}

TEST_F(Window, AbbruchPutsTheFieldsBackAndStoresNothing)
{
    folders.addJpeg("a.jpg");
    folders.addJpeg("unter/b.jpg");
    startWith("Wechselzeit=10\r\nProtokoll=0\r\nBildZufall=1\r\nDualmonitor=0\r\nInclusive=1\r\nErweiterung=xls\r\n");
    // A snapshot of the file as startWith wrote it, to be matched byte for byte after Abbruch.
    const std::string before = settings();
    show();
    BildPath()->SetText(QStringLiteral("/gibt/es/nicht/"));
    Interval()->SetValue(99);
    box("Protokoll")->setChecked(true);
    box("BildZufall")->setChecked(false);
    click("DualMonitor");
    click("Inclusive");
    // Inclusive was on, and its click switched it off at once, so only a.jpg is listed while the
    // window is open.
    ASSERT_EQ(window->engine().FBildListe.count(), 1);
    Endung()->SetText(QStringLiteral("abc"));
    find<QComboBox>("Anpassung")->setCurrentIndex(1);
    click("Abbruch");

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(find<QComboBox>("Anpassung")->currentIndex(), 0);
    EXPECT_EQ(BildPath()->Text().toStdString(), folders.bilder());
    EXPECT_EQ(Interval()->Text(), QStringLiteral("10"));
    EXPECT_FALSE(box("Protokoll")->isChecked());
    EXPECT_TRUE(box("BildZufall")->isChecked());
    EXPECT_EQ(Endung()->Text(), QStringLiteral("xls"));
    // "Dualmonitor:" acted at once and stays in effect for this run.
    EXPECT_TRUE(window->engine().FDualMonitor);
    EXPECT_TRUE(box("DualMonitor")->isChecked());
    // "mit Unterverzeichnisse:" returns to the stored state and the list with it.
    EXPECT_TRUE(box("Inclusive")->isChecked());
    EXPECT_EQ(window->engine().FBildListe.count(), 2);
}

TEST_F(Window, LogSwitchAndExtensionInOneOk)
{
    struct Case {
        const char* name;
        bool loggingBefore;
        std::string log; // a start entry, or a whole line after the end entry
    };
    // Dates and times in the locale's formats: their digits do not matter here.
    const Case cases[] = {{"switched on", false, "D\tT"}, {"switched off", true, "D\tT\tD\tT\tT\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new window built from its own settings, so the previous case's window
        // is dropped before startWith.
        window.reset();
        // Removing both logs lets the checks below see only what this case wrote.
        std::filesystem::remove(folders.log("xls"));
        std::filesystem::remove(folders.log("txt"));
        startWith(std::string("Protokoll=") + (c.loggingBefore ? "1" : "0") + "\r\nErweiterung=xls\r\n");
        show();
        box("Protokoll")->setChecked(!c.loggingBefore);
        Endung()->SetText(QStringLiteral("TXT"));
        click("OK");

        // In both cases nothing may stay under the old extension once OK has switched it.
        EXPECT_FALSE(fileExists(folders.log("xls")));
        ASSERT_TRUE(fileExists(folders.log("txt")));
        std::string shape = readFile(folders.log("txt"));
        // Digit runs joined by ".", "/" or "-" become D, and runs joined by colons become T, so
        // the expected shape holds for any locale's date and time formats.
        shape = std::regex_replace(shape, std::regex("[0-9]+([./-][0-9]+)+"), "D");
        shape = std::regex_replace(shape, std::regex("[0-9]+(:[0-9]+)+"), "T");
        EXPECT_EQ(shape, c.log);
        EXPECT_EQ(window->engine().FEndung, "txt");
        EXPECT_THAT(settings(), HasSubstr("Erweiterung=txt\r\n"));
    }
}

TEST_F(Window, BrowseTakesTheChosenOrTheTypedFolderAndRebuilds)
{
    struct Case {
        const char* name;
        std::string chosen;  // what the chooser gives ("" = cancelled)
        std::string typed;   // typed into the edit before ("" = nothing)
        std::string folder;  // the picture folder afterwards
        int pictures;
    };
    // This path has no final separator, so the first case shows the chooser's answer getting one.
    const std::string other = folders.bilder() + "andere";
    const Case cases[] = {
        {"chosen, the separator added", other, "", withFinalSeparator(other), 1},
        {"cancelled, the typed folder taken", "", withFinalSeparator(other), withFinalSeparator(other), 1},
        {"cancelled, nothing typed", "", "", folders.bilder(), 2},
    };
    folders.addJpeg("a.jpg");
    folders.addJpeg("andere/b.jpg");
    startWith("Inclusive=1\r\n");
    const std::string before = settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the picture folder in both the engine and the edit, because the
        // case before may have moved both to andere.
        window->engine().FBildPath = folders.bilder();
        window->engine().FillControls();
        if (!c.typed.empty())
            BildPath()->SetText(QString::fromStdString(c.typed));
        chosenFolder = QString::fromStdString(c.chosen);
        chooserTitles.clear();
        click("SearchBildPath");

        EXPECT_EQ(chooserTitles, std::vector<QString>{QStringLiteral("Bildverzeichnis wählen")});
        EXPECT_EQ(BildPath()->Text().toStdString(), c.folder);
        EXPECT_EQ(window->engine().FBildPath, c.folder);
        // With Inclusive on, the picture folder holds a.jpg and andere/b.jpg, which makes 2
        // pictures, while andere alone holds 1.
        EXPECT_EQ(window->engine().FBildListe.count(), c.pictures);
    }
    // The folder reaches the settings file only with OK.
    EXPECT_EQ(settings(), before);
}

// File names are bytes in the system's code page, which the settings file
// holds too. Where it cannot hold a folder's name (a Polish name on a German
// Windows), the user is told why instead of getting an empty list.
TEST_F(Window, AFolderNameTheSystemCannotStoreIsRefusedWithTheReason)
{
    folders.addJpeg("a.jpg");
    const QString name = QStringLiteral("Łódź");
    const QString chosen = QString::fromStdString(folders.bilder()) + name;
    ASSERT_TRUE(QDir().mkpath(chosen));
    startWith();
    chosenFolder = chosen;
    click("SearchBildPath");
    if (QFile::decodeName(QFile::encodeName(name)) == name) { // UTF-8 file names: any name is stored
        EXPECT_TRUE(catcher.messages.empty());
        EXPECT_EQ(BildPath()->Text(), chosen + QDir::separator());
        // There are no pictures, because mkpath made the folder empty.
        EXPECT_EQ(window->engine().FBildListe.count(), 0);
        return;
    }
    // From Łódź only Ł and ź are quoted, the characters the expected code page lacks; ó and d can
    // be stored.
    EXPECT_EQ(catcher.messages,
              std::vector<QString>{QStringLiteral("Der Ordner „") + chosen + QDir::separator() + QStringLiteral(
                  "“ enthält Zeichen, die Kelvanor in der Sprache dieses Systems nicht speichern kann („Łź“). "
                  "Bitte den Ordner umbenennen oder einen anderen wählen.")});
    EXPECT_EQ(window->engine().FBildPath, folders.bilder()) << "the folder stays";
    EXPECT_EQ(window->engine().FBildListe.count(), 1);
}

TEST_F(Window, DoubleClickInstallsTheSelectedOrTheCurrentPicture)
{
    addPictures(3);
    startWith("Position=2\r\n");
    show();
    struct Case {
        const char* name;
        int select;    // -1: no selection, a click into the empty part of the list
        int position;  // FPosition afterwards
    };
    // Position=2 is current at the start; the first case moves it to row 1, and the second, with
    // nothing selected, installs that current picture again.
    const Case cases[] = {{"item 1 selected", 1, 1}, {"nothing selected", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installer.installed.clear();
        const QPoint at = c.select >= 0 ? rowCentre(c.select) : QPoint(5, LV()->viewport()->height() - 5);
        // Clearing first keeps row 1, which the case before selected, from counting as the
        // selection when the empty part is clicked.
        if (c.select < 0)
            LV()->selectionModel()->clearSelection();
        // A single click comes before the double click, just as a user's double click starts with
        // one.
        QTest::mouseClick(LV()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(LV()->viewport(), Qt::LeftButton, {}, at);

        EXPECT_EQ(window->engine().FPosition, c.position);
        // Both cases give the installer the same file, kelvanor.bmp in the picture folder, so
        // FPosition is what tells the chosen pictures apart.
        EXPECT_EQ(installer.installed, std::vector<std::string>{folders.bilder() + "kelvanor.bmp"});
        EXPECT_THAT(settings(), HasSubstr("Position=" + std::to_string(c.position) + "\r\n"));
    }
    EXPECT_TRUE(catcher.messages.empty());
}

TEST_F(Window, ShowingSelectsTheCurrentPictureAsTheTopRow)
{
    addPictures(60);
    startWith("Position=30\r\n");
    show();
    // Row 30 is both the selected row and the row at the list's top left corner.
    EXPECT_EQ(selectedRow(), 30);
    EXPECT_EQ(LV()->indexAt(QPoint(2, 2)).row(), 30);

    click("Abbruch");
    LV()->scrollToTop();
    // Rows run from 0 to 59, so 60 selects nothing, and the list stays at the top where
    // scrollToTop put it.
    window->engine().FPosition = 60; // outside the list
    show();
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(LV()->verticalScrollBar()->value(), 0);
}

TEST_F(Window, WindowManagerCloseActsLikeAbbrechen)
{
    startWith("Erweiterung=xls\r\n");
    show();
    Endung()->SetText(QStringLiteral("abc"));
    // As the window manager's close arrives: a spontaneous close of the window.
    QCloseEvent close;
    // Marked spontaneous, the event passes for the window manager's close; a close() from code, as
    // at the end, is not spontaneous and is accepted.
    QSpontaneKeyEvent::setSpontaneous(&close);
    // The event is sent to the platform window, where the window manager's close arrives, rather
    // than to the widget itself.
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Endung()->Text(), QStringLiteral("xls"));
    // The program's own close at its end goes through.
    show();
    EXPECT_TRUE(window->close());
}

TEST_F(Window, ReturnClicksOkExceptInTheEdits)
{
    struct Case {
        const char* focus;
        bool accepted;
    };
    const Case cases[] = {{"Inclusive", true}, {"LV", true}, {"OK", true},
                          {"Endung", false}, {"BildPath", false}, {"Interval", false}};
    startWith("Wechselzeit=0\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        show();
        // The engine's interval is set to 0 and the edit's to 7, so 7 can reach the engine only
        // through an accepted OK.
        window->engine().FWechselzeit = 0;
        Interval()->SetValue(7);
        QWidget* target = find<QWidget>(c.focus);
        QTest::keyClick(target, Qt::Key_Return);
        // Accepted means hidden, because OK hides the window.
        EXPECT_EQ(window->isVisible(), !c.accepted);
        EXPECT_EQ(window->engine().FWechselzeit, c.accepted ? 7 : 0);
        click("Abbruch");
    }
}

TEST_F(Window, TabOrder)
{
    startWith();
    show();
    // The named control that holds the focus (the arrows of the up-down have no name).
    auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        while (w->objectName().isEmpty())
            w = w->parentWidget();
        return w->objectName();
    };
    const QString forward = QStringLiteral(
        "OK Abbruch Protokoll Endung Anpassung BildPath SearchBildPath Interval_UD Interval BildZufall DualMonitor "
        "Inclusive LV OK");
    // Around the window from OK, each way.
    auto tour = [&](Qt::KeyboardModifiers modifiers) {
        find<QWidget>("OK")->setFocus();
        QStringList order{focused()};
        // The cap of 20 steps stops a chain that never returns to OK, so a wrong order fails
        // instead of looping forever.
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            order << focused();
        } while (focused() != QStringLiteral("OK") && order.size() < 20);
        return order;
    };
    EXPECT_EQ(tour(Qt::NoModifier).join(u' ').toStdString(), forward.toStdString());
    // The backward tour is the forward one reversed, which also starts and ends at OK.
    QStringList backward = forward.split(u' ');
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(tour(Qt::ShiftModifier).join(u' ').toStdString(), backward.join(u' ').toStdString());

    // Reached by Tab, the up-down's arrow keys step the interval.
    find<QWidget>("SearchBildPath")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focused().toStdString(), "Interval_UD");
    // The value is read before the keys, so the check holds whatever the stored interval is.
    const int before = find<TIntEdit>("Interval")->Value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(find<TIntEdit>("Interval")->Value(), before + 2);
}

TEST_F(Window, IntervalStaysWithinItsRange)
{
    int beeps = 0;
    // The hook counts beeps into a local variable, which is why it is removed again at the end of
    // the test, before beeps goes out of scope.
    SetBeepHook([&] { ++beeps; });
    startWith("Wechselzeit=20\r\n");
    show();
    struct Case {
        const char* typed;
        int value;
        bool beeped;
    };
    // 99999 and 2000 are held at the maximum of 1440 without a beep, while abc leaves the value at
    // 20 and beeps.
    const Case cases[] = {{"99999", 1440, false}, {"2000", 1440, false}, {"abc", 20, true}, {"15", 15, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The value is reset to 20 and fully selected, so the typed text replaces all of it.
        Interval()->SetValue(20);
        Interval()->selectAll();
        beeps = 0;
        QTest::keyClicks(Interval(), QString::fromLatin1(c.typed));
        EXPECT_EQ(Interval()->Value(), c.value);
        EXPECT_EQ(beeps > 0, c.beeped);
    }
    // The arrows write their position into the edit.
    Interval()->SetValue(20);
    QTest::keyClick(find<QWidget>("Interval_UD"), Qt::Key_Up);
    EXPECT_EQ(Interval()->Value(), 21);
    SetBeepHook(nullptr);
}

// The stored interval survives the focus passing through its field, by Tab
// and by the mouse, in a locale that groups digits with a point and one that
// groups them with a comma.
TEST_F(Window, StoredIntervalSurvivesTheFocusPassingThroughItsField)
{
    struct Way {
        const char* name;
        std::function<void()> passThrough;
    };
    const Way ways[] = {
        {"Tab", [this] {
             find<QWidget>("Interval_UD")->setFocus(Qt::TabFocusReason);
             for (int i = 0; i < 2; ++i)  // into the edit, out of it
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("BildZufall"));
         }},
        {"mouse", [this] {
             // Clicking at the centre of each field, first the interval edit and then Endung,
             // moves the focus out of the interval by the mouse.
             QTest::mouseClick(Interval(), Qt::LeftButton, {}, Interval()->rect().center());
             EXPECT_TRUE(Interval()->hasFocus());
             QTest::mouseClick(Endung(), Qt::LeftButton, {}, Endung()->rect().center());
             EXPECT_TRUE(Endung()->hasFocus());
         }},
    };
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const Way& way : ways) {
            // 1440 is the value that grouping would write as 1.440 or 1,440; 999 and below need no
            // separator.
            for (const int wechselzeit : {0, 12, 999, 1440}) {
                SCOPED_TRACE(locale.name().toStdString() + ", " + way.name + ", " + std::to_string(wechselzeit));
                window.reset();
                startWith("Wechselzeit=" + std::to_string(wechselzeit) + "\r\n");
                show();
                EXPECT_EQ(Interval()->Text(), QString::number(wechselzeit));
                way.passThrough();
                EXPECT_EQ(Interval()->Text(), QString::number(wechselzeit));
                click("OK");
                EXPECT_THAT(settings(), HasSubstr("Wechselzeit=" + std::to_string(wechselzeit) + "\r\n"));
                EXPECT_EQ(window->engine().FWechselzeit, wechselzeit);
            }
        }
    }
    // The C locale is put back so that the default set here does not reach later tests.
    QLocale::setDefault(QLocale::c());
}

TEST_F(Window, WrongInputAtOkIsRefusedWithAMessage)
{
    struct Case {
        const char* name;
        std::string folder;
        const char* endung;
        const char* message;
    };
    // Each case holds one wrong field beside a valid one, so the single message belongs to that
    // field.
    const Case cases[] = {
        {"folder that does not exist", folders.bilder() + "fehlt/", "xls", "gibt es nicht"},
        {"extension with a slash", folders.bilder(), "a/b", "„a/b“ darf keinen Schrägstrich"},
#ifdef _WIN32
        {"extension with a backslash", folders.bilder(), "a\\b", "„a\\b“ darf keinen umgekehrten Schrägstrich"},
#endif
    };
    startWith("Erweiterung=xls\r\n");
    const std::string before = settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        catcher.messages.clear();
        BildPath()->SetText(QString::fromStdString(c.folder));
        Endung()->SetText(QString::fromUtf8(c.endung));
        click("OK");
        ASSERT_EQ(catcher.messages.size(), 1u);
        EXPECT_THAT(catcher.messages[0].toStdString(), HasSubstr(c.message));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(window->engine().FBildPath, folders.bilder());
        // Abbruch puts the fields back before the next case types its own.
        click("Abbruch");
    }
    // A stored folder that has gone (a drive not mounted) does not stop OK.
    window->engine().FBildPath = withFinalSeparator(folders.bilder() + "weg");
    // FillControls puts the vanished folder into the edit, so OK meets it as a stored folder
    // rather than one typed by hand.
    window->engine().FillControls();
    show();
    click("OK");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Window, VanishedPictureDoubleClicked)
{
    folders.addJpeg("a.jpg");
    folders.addJpeg("b.jpg");
    QImage bmp(8, 8, QImage::Format_RGB888);
    bmp.fill(Qt::blue);
    ASSERT_TRUE(bmp.save(QString::fromStdString(folders.bilder() + "c.bmp")));
    // Random order is off, so the change after a vanished JPEG goes to the very next row.
    startWith("BildZufall=0\r\n");
    show();
    struct Case {
        const char* name;
        int row;
        int position;         // where the change ended
        const char* message;  // "" for none
    };
    // A JPEG that cannot be loaded is passed over for the next; a BMP is an error.
    const Case cases[] = {{"jpeg", 0, 1, ""}, {"bmp", 2, 2, "kann nicht geöffnet werden"}};
    installer.installed.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catcher.messages.clear();
        // The file is removed after the list was built, so the row still names it.
        std::filesystem::remove(std::string(window->engine().FBildListe.at(c.row)));
        QTest::mouseClick(LV()->viewport(), Qt::LeftButton, {}, rowCentre(c.row));
        QTest::mouseDClick(LV()->viewport(), Qt::LeftButton, {}, rowCentre(c.row));
        // Row 0's JPEG is gone, so the change passes on to row 1; row 2's BMP stops at 2 with a
        // message.
        EXPECT_EQ(window->engine().FPosition, c.position);
        // The selection's preview reports the vanished file as well, later.
        const bool reported = std::any_of(catcher.messages.begin(), catcher.messages.end(), [&](const QString& m) {
            return m.contains(QString::fromUtf8(c.message)) && m.contains(QStringLiteral("c.bmp"));
        });
        // *c.message != 0 is true only for a non-empty expected message.
        EXPECT_EQ(reported, *c.message != 0);
    }
}

TEST_F(Window, HiddenListeButtonSwitchesToTheSettingsHalf)
{
    startWith();
    const int full = window->width();
    QPushButton* liste = find<QPushButton>("Liste");
    // The button exists but is not shown, and clicking it from code still acts.
    EXPECT_TRUE(liste->isHidden());
    liste->click();
    // The settings half is 384 passed through the window's formScale, and the second click gives
    // back the width measured at the start.
    EXPECT_EQ(window->width(), window->formScale().x(384));
    liste->click();
    EXPECT_EQ(window->width(), full);
}

} // namespace
} // namespace kelvanor::test
