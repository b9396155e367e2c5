// The settings window as a screen reader sees it, read through Qt's
// accessibility interfaces from the application down, and the window worked
// with the keyboard alone.

#include "WindowTestSupport.h"

#include "CatalogueView.h"
#include "FormatEdit.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMetaEnum>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kelvanor::test {
namespace {

// Every interface below the application, by the name of its control.
std::map<QString, QAccessibleInterface*> AccessibleTree()
{
    std::map<QString, QAccessibleInterface*> found;
    // Held in a std::function so the lambda can call itself; only objects with a name are kept,
    // and for a repeated name emplace keeps the first found.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        if (!iface)
            return;
        if (iface->object() && !iface->object()->objectName().isEmpty())
            found.emplace(iface->object()->objectName(), iface);
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    // Starting at the application's interface reaches every top-level window and the controls
    // below them.
    walk(QAccessible::queryAccessibleInterface(qApp));
    return found;
}

QObject* Related(QAccessibleInterface* iface, QAccessible::Relation relation)
{
    const auto relations = iface->relations(relation);
    // Takes the first related object, or nullptr when there is none; asking a label for Labelled
    // gives the edit it names.
    return relations.isEmpty() ? nullptr : relations.first().first->object();
}

// One control as a screen reader finds it; no value means not checked.
struct ControlRow {
    QString control;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    std::optional<QString> value;
};

// The table that the AT-SPI scenario reads too (accessible_controls.tsv).
std::vector<ControlRow> ControlTable(const QString& bilder)
{
    std::vector<ControlRow> rows;
    QFile file(QStringLiteral(":/accessible_controls.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    // Each line holds the control name, the role's enum key, the accessible name and the value,
    // separated by tabs; lines starting with '#' are skipped.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool known = false;
        // A line without exactly four fields gets role -1 and leaves known false, so it fails the
        // test with its text and is skipped; a role key such as SpinBox is looked up in
        // QAccessible::Role.
        const int role = fields.size() == 4 ? roles.keyToValue(fields[1].toLatin1().constData(), &known) : -1;
        EXPECT_TRUE(known) << "bad table line: " << line.toStdString();
        if (!known)
            continue;
        ControlRow& row = rows.emplace_back();
        row.control = fields[0];
        row.role = static_cast<QAccessible::Role>(role);
        row.name = fields[2];
        // "-" leaves the value unchecked; otherwise {Bilder} is replaced by the test's picture
        // folder.
        if (fields[3] != QLatin1String("-"))
            row.value = QString(fields[3]).replace(QLatin1String("{Bilder}"), bilder);
    }
    return rows;
}

class Accessibility : public WindowTest {
protected:
    void SetUp() override
    {
        folders.addJpeg("a.jpg", 40, 30);
        folders.addJpeg("b.jpg", 64, 48);
        // Wechselzeit=12 is the starting interval that one press of Up raises to 13 in the spin
        // button test.
        startWith("Wechselzeit=12\r\nErweiterung=xls\r\nPosition=1\r\n");
        show();
        // A fatal failure in SetUp ends the test before its body runs.
        ASSERT_TRUE(waitForPreview());
        // The offscreen platform activates every window it shows, the preview too.
        window->activateWindow();
        // Keys are sent to the window's handle, so the window must be active again before any
        // press.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    // Tab until the named control has the focus; false after a round without it.
    bool tabTo(const char* name)
    {
        const auto there = [&] { return focused() && focused()->objectName() == QLatin1String(name); };
        // Twenty presses count as a full round of the tab order; false if the control never gets
        // the focus within them.
        for (int i = 0; i < 20 && !there(); ++i)
            press(Qt::Key_Tab);
        return there();
    }
    // Answers the next context menu with the keyboard, keeping its entries.
    void answerMenuWithKeys()
    {
        // Polled every 5 ms while the event loop runs, since the menu becomes the active popup
        // only after it has opened.
        menuAnswer.setInterval(5);
        menuAnswer.callOnTimeout([this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped and disconnected at the first menu, so a later call connects afresh instead
            // of adding a second handler.
            menuAnswer.stop();
            menuAnswer.disconnect();
            for (QAction* action : menu->actions())
                menuEntries << action->text();
            // Down then Return activates the entry that Down selects, the only one in the list's
            // menu.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        menuAnswer.start();
    }
    QTimer menuAnswer;
    QStringList menuEntries;
};

TEST_F(Accessibility, EveryControlHasItsRoleNameAndValue)
{
    const auto rows = ControlTable(QString::fromStdString(folders.bilder()));
    ASSERT_FALSE(rows.empty());
    const auto tree = AccessibleTree();
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.control.toStdString());
        const auto it = tree.find(row.control);
        // Fatal at the first control missing from the tree, since the checks below would read
        // through end().
        ASSERT_NE(it, tree.end()) << "not in the tree";
        QAccessibleInterface* iface = it->second;
        EXPECT_EQ(iface->role(), row.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), row.name.toStdString());
        if (row.value) {
            EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), row.value->toStdString());
        }
    }

    // Each focusable control of the window has a name.
    for (const auto& [name, iface] : tree) {
        auto* widget = qobject_cast<QWidget*>(iface->object());
        // Only controls placed directly on the settings window that can take the focus and are
        // visible must have a name.
        if (widget && widget->parentWidget() == window.get() && iface->state().focusable && !iface->state().invisible) {
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << name.toStdString();
        }
    }

    // The spin button's range and position; it follows the edit.
    QAccessibleValueInterface* spin = tree.at(QStringLiteral("Interval_UD"))->valueInterface();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimumValue().toInt(), 0);
    // The edit and the spin button share one range: setting the edit to its maximum moves the spin
    // value to 1440 too.
    EXPECT_EQ(spin->maximumValue().toInt(), 1440);
    EXPECT_EQ(spin->minimumStepSize().toInt(), 1);
    find<TIntEdit>("Interval")->SetValue(1440);
    EXPECT_EQ(spin->currentValue().toInt(), 1440);
    // text(0, 4) reads the first four characters, exactly the digits of 1440.
    EXPECT_EQ(tree.at(QStringLiteral("Interval"))->textInterface()->text(0, 4), QStringLiteral("1440"));

    // The labels and the edits they name point at each other.
    const std::pair<const char*, const char*> labelled[] = {
        {"L_Verz", "BildPath"}, {"L_Endung", "Endung"}, {"L_Intervall", "Interval"}};
    for (const auto& [label, control] : labelled) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Related(tree.at(QLatin1String(label)), QAccessible::Labelled), tree.at(QLatin1String(control))->object());
        EXPECT_EQ(Related(tree.at(QLatin1String(control)), QAccessible::Label), tree.at(QLatin1String(label))->object());
    }
}

TEST_F(Accessibility, TheFocusRestsOnTheSpinButtonItself)
{
    // Two Tab presses from BildPath must land on Interval_UD, which pins that part of the tab
    // order.
    find<QWidget>("BildPath")->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("Interval_UD"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focused());
    EXPECT_EQ(iface->role(), QAccessible::SpinBox);
    EXPECT_TRUE(iface->state().focused);
    press(Qt::Key_Up);
    // The 12 from the settings rises to 13, read back both through the accessible value and from
    // the edit.
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("13"));
    EXPECT_EQ(find<TIntEdit>("Interval")->Value(), 13);
}

TEST_F(Accessibility, FolderDialogFromTheKeyboard)
{
    // Space on SearchBildPath must open exactly one chooser with this title and put chosenFolder
    // into BildPath.
    chosenFolder = QString::fromStdString(folders.bilder());
    find<QWidget>("BildPath")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo("SearchBildPath"));
    press(Qt::Key_Space);
    EXPECT_EQ(chooserTitles, std::vector<QString>{QStringLiteral("Bildverzeichnis wählen")});
    EXPECT_EQ(find<TFormatEdit>("BildPath")->Text().toStdString(), folders.bilder());
}

// The double click's "show this picture now", from the list's context menu.
TEST_F(Accessibility, PictureShownFromTheListWithoutTheMouse)
{
    struct Way {
        const char* name;
        std::function<void()> openMenu;
    };
    const Way ways[] = {
        // The desktop's platform turns the menu key into this event.
        {"menu key", [this] {
             // Sent straight to the list with the Keyboard reason, as the platform delivers the
             // menu key.
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
             QApplication::sendEvent(find<CatalogueView>("LV"), &menuKey);
         }},
        {"Shift+F10", [this] { press(Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each round begins with the window active and the focus moved by Tab from OK to the list.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        find<QWidget>("OK")->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(tabTo("LV"));
        // Home selects the first picture, so the menu entry must show position 0.
        press(Qt::Key_Home);
        // Cleared so that each way is judged only on what it installs itself.
        installer.installed.clear();
        menuEntries.clear();
        answerMenuWithKeys();
        way.openMenu();
        EXPECT_EQ(menuEntries, QStringList{QStringLiteral("Als Hintergrundbild zeigen")});
        EXPECT_EQ(window->engine().FPosition, 0);
        // The first picture is shown at once as kelvanor.bmp in the picture folder, and the window
        // stays open.
        EXPECT_EQ(installer.installed, std::vector<std::string>{folders.bilder() + "kelvanor.bmp"});
        EXPECT_TRUE(window->isVisible());
        // Moves the selection off the first picture, so the next round's Home has to move it back.
        press(Qt::Key_Down);
    }
    EXPECT_TRUE(catcher.messages.empty());
}

TEST_F(Accessibility, CtrlASelectsAllInTheIntervalField)
{
    int beeps = 0;
    // Counts beeps so that a rejected key would show; the checks are non-fatal, so the hook is
    // reset at the end.
    SetBeepHook([&] { ++beeps; });
    auto* interval = find<TIntEdit>("Interval");
    interval->SetValue(1234);
    interval->setFocus(Qt::MouseFocusReason);
    // The cursor sits mid-text, so Ctrl+A has to select the whole text rather than extend from one
    // end.
    interval->setCursorPosition(2);
    QTest::keyClick(interval, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(interval->selectedText(), QStringLiteral("1234"));
    // Typing over the full selection replaces 1234 with 7 without a beep.
    QTest::keyClick(interval, Qt::Key_7);
    EXPECT_EQ(interval->Value(), 7);
    EXPECT_EQ(beeps, 0);
    SetBeepHook(nullptr);
}

} // namespace
} // namespace kelvanor::test
