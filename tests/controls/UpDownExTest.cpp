// The extended up-down with an integer edit as its buddy: the events of a
// step, the ends, the buddy's text, binding and losing the buddy.

#include "FormatEdit.h"
#include "UpDownEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '"' << qPrintable(list.join(QStringLiteral(", "))) << '"';
}
QT_END_NAMESPACE

using namespace kelvanor;

namespace {

// The settings window's interval field: an integer edit with the up-down beside it.
class UpDownTest : public testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SetBeepHook([this] { ++beeps; });
        form.resize(300, 120);
        edit->setObjectName(QStringLiteral("Interval"));
        edit->setGeometry(96, 63, 37, 21);
        upDown->setObjectName(QStringLiteral("Interval_UD"));
        upDown->setGeometry(133, 63, 16, 21);
        upDown->SetMin(0);
        upDown->SetMax(1440);
        upDown->SetAssociate(edit);
        upDown->OnChanging = [this](QObject* sender, bool& allow) {
            EXPECT_EQ(sender, upDown);
            events << QStringLiteral("changing");
            allow = allowChange;
        };
        upDown->OnClick = [this](QObject*, TUDBtnType button) {
            const QString shown = edit ? edit->Text() : QStringLiteral("-");
            events << QStringLiteral("click:%1:%2").arg(button == udStepUp ? "up" : "down", shown);
        };
        upDown->OnChange = [this](QObject*, qint16 position) { events << QStringLiteral("change:%1").arg(position); };
        edit->OnChange = [this](QObject*) { events << QStringLiteral("edit-change"); };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    void TearDown() override
    {
        SetBeepHook(nullptr);
        QLocale::setDefault(QLocale::c());
    }

    // The live arrows; rebuilt ones go at the next turn of the event loop.
    QWidget* Arrows() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return upDown->findChild<UpDownControl*>();
    }

    void ClickArrow(bool up)
    {
        QWidget* arrows = Arrows();
        const int y = up ? arrows->height() / 4 : arrows->height() * 3 / 4;
        QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, y));
    }

    void StartAt(qint16 position)
    {
        upDown->SetPosition(position);
        events.clear();
    }

    QStringList events;
    bool allowChange = true;
    int beeps = 0;
    QWidget form;
    QPointer<TIntEdit> edit = new TIntEdit(&form);
    TUpDownEx* upDown = new TUpDownEx(&form);
};

struct StepCase {
    const char* name;
    qint16 start;
    const char* typed;  // typed into the buddy before the step; none when null
    bool allow;         // the answer of OnChanging
    bool wrap;
    bool up;            // the arrow pressed
    QStringList events;
    const char* shown;  // the buddy's text after the step
    qint16 position;    // read after the step
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << c.name;
}

// One press of an arrow, range 0 to 1440. A click reports the direction in
// which the step moved the position from where it started.
const StepCase kStepCases[] = {
    // name, start, typed, allow, wrap, up -> events, shown, position
    {"Up", 5, nullptr, true, false, true, {"changing", "click:up:6", "change:6"}, "6", 6},
    {"Down", 5, nullptr, true, false, false, {"changing", "click:down:4", "change:4"}, "4", 4},
    {"Refused", 5, nullptr, false, false, true, {"changing", "change:5"}, "5", 5},
    {"UpAtMax", 1440, nullptr, true, false, true, {"changing", "change:1440"}, "1440", 1440},
    {"DownAtMin", 0, nullptr, true, false, false, {"changing", "change:0"}, "0", 0},
    {"UpAtMaxWraps", 1440, nullptr, true, true, true, {"changing", "click:down:0", "change:0"}, "0", 0},
    {"DownAtMinWraps", 0, nullptr, true, true, false, {"changing", "click:up:1440", "change:1440"}, "1440", 1440},
    {"UpFromTypedNumber", 10, "50", true, false, true, {"changing", "click:up:51", "change:51"}, "51", 51},
    {"UpFromTypedLowerNumber", 9, "3", true, false, true, {"changing", "click:up:4", "change:4"}, "4", 4},
    {"DownFromTypedHigherNumber", 5, "9", true, false, false, {"changing", "click:down:8", "change:8"}, "8", 8},
    {"UpAtMaxTyped", 5, "1440", true, false, true, {"changing", "change:1440"}, "1440", 1440},
    // A refused step moves nothing: the typed number is the position and stays, without a click.
    {"RefusedAfterTypingHigherNumber", 5, "9", false, false, true, {"changing", "change:9"}, "9", 9},
    {"RefusedAfterTypingLowerNumber", 9, "3", false, false, true, {"changing", "change:3"}, "3", 3},
    {"RefusedDownAfterTyping", 5, "9", false, false, false, {"changing", "change:9"}, "9", 9},
};

class UpDownSteps : public UpDownTest, public testing::WithParamInterface<StepCase> {};

TEST_P(UpDownSteps, EventsTextAndPosition)
{
    const StepCase& c = GetParam();
    upDown->SetWrap(c.wrap);
    StartAt(c.start);
    if (c.typed) {
        edit->SetText(QString::fromLatin1(c.typed));
        events.clear();
    }
    allowChange = c.allow;
    ClickArrow(c.up);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(edit->Text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(edit->Value(), c.position);
    EXPECT_EQ(upDown->Position(), c.position);
    EXPECT_EQ(beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, UpDownSteps, testing::ValuesIn(kStepCases),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(UpDownTest, StandsBesideTheBuddyWhichKeepsItsPlace)
{
    EXPECT_EQ(edit->geometry(), QRect(96, 63, 37, 21));
    EXPECT_EQ(upDown->geometry(), QRect(133, 63, 16, 21));
    EXPECT_EQ(Arrows()->geometry(), QRect(0, 0, 16, 21));

    upDown->SetAlignButton(udLeft);
    EXPECT_EQ(edit->geometry(), QRect(96, 63, 37, 21));
    EXPECT_EQ(upDown->geometry(), QRect(80, 63, 16, 21));
}

// An integer edit reads no separators, so it gets none; another buddy gets
// the locale's unless they are switched off.
TEST_F(UpDownTest, BuddyTextHasTheLocalesThousandsSeparatorUnlessAnIntegerEditOrSwitchedOff)
{
    StartAt(1439);
    ClickArrow(true);
    EXPECT_EQ(edit->Text(), QStringLiteral("1440"));

    auto* plain = new QLineEdit(&form);
    plain->setGeometry(10, 10, 60, 21);
    upDown->SetAssociate(plain);
    StartAt(1439);
    ClickArrow(true);
    EXPECT_EQ(plain->text(), QStringLiteral("1.440"));
    EXPECT_EQ(upDown->Position(), 1440);

    upDown->SetThousands(false);
    StartAt(1439);
    ClickArrow(true);
    EXPECT_EQ(plain->text(), QStringLiteral("1440"));
}

// The edit's value and the position agree whichever changed and however, in
// a locale whose separator is a point and one whose separator is a comma;
// leaving the edit then shows the same number.
TEST_F(UpDownTest, EditValueAndPositionAlwaysAgree)
{
    struct Way {
        const char* name;
        std::function<void(int)> set;
    };
    const Way ways[] = {
        {"position written", [this](int n) { upDown->SetPosition(qint16(n)); }},
        {"value written", [this](int n) { edit->SetValue(n); }},
        {"typed", [this](int n) {
             edit->setFocus();
             edit->selectAll();
             QTest::keyClicks(edit, QString::number(n));
         }},
        {"stepped up to it", [this](int n) {
             upDown->SetPosition(qint16(n - 1));
             ClickArrow(true);
         }},
    };
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* other = new QLineEdit(&form);
    other->setGeometry(10, 10, 60, 21);
    other->show();
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        for (const Way& way : ways) {
            for (const int n : {12, 999, 1440}) {
                SCOPED_TRACE(locale.name().toStdString() + ", " + way.name + ", " + std::to_string(n));
                StartAt(n == 12 ? 500 : 7);
                way.set(n);
                EXPECT_EQ(edit->Value(), n);
                EXPECT_EQ(upDown->Position(), n);
                edit->setFocus(Qt::TabFocusReason);
                other->setFocus(Qt::TabFocusReason);
                EXPECT_EQ(edit->Text(), QString::number(n));
                EXPECT_EQ(edit->Value(), n);
                EXPECT_EQ(upDown->Position(), n);
                EXPECT_EQ(beeps, 0);
            }
        }
    }
}

TEST_F(UpDownTest, PositionWritesAndQueries)
{
    StartAt(10);
    EXPECT_EQ(edit->Text(), QStringLiteral("10"));

    // The typed number stays when the cached position is written again, and a query takes it.
    edit->SetText(QStringLiteral("77"));
    upDown->SetPosition(10);
    EXPECT_EQ(edit->Text(), QStringLiteral("77"));
    EXPECT_EQ(upDown->Position(), 77);

    // Out of range: the arrows clamp; the cache holds the written value until it is read.
    upDown->SetPosition(2000);
    EXPECT_EQ(edit->Text(), QStringLiteral("1440"));
    EXPECT_EQ(upDown->Position(), 1440);

    // A number out of range in the buddy is not taken.
    edit->SetText(QStringLiteral("5000"));
    EXPECT_EQ(upDown->Position(), 1440);
    EXPECT_FALSE(events.contains(QStringLiteral("change:1440")));
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyStep)
{
    StartAt(5);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(events, (QStringList{"changing", "click:up:6", "change:6", "changing", "click:up:7", "change:7",
                                   "changing", "click:down:6", "change:6"}));

    upDown->SetArrowKeys(false);
    events.clear();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(UpDownTest, ArrowKeysOnTheFocusedUpDownStep)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    upDown->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(upDown->hasFocus());
    StartAt(5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(events, (QStringList{"changing", "click:down:4", "change:4"}));
}

// The up-down is a stop of the tab order between its neighbours, both ways,
// and its arrow keys step there.
TEST_F(UpDownTest, TabAndShiftTabReachTheUpDown)
{
    auto* after = new QLineEdit(&form);
    after->setGeometry(160, 63, 40, 21);
    after->show();
    QWidget::setTabOrder(edit, upDown);
    QWidget::setTabOrder(upDown, after);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The edit shows its value again when Tab leaves it.
    edit->SetValue(5);
    StartAt(5);
    struct Case {
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
        Qt::Key step;
        int position;
    };
    const Case cases[] = {{edit, Qt::NoModifier, Qt::Key_Up, 6}, {after, Qt::ShiftModifier, Qt::Key_Down, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->objectName().toStdString());
        c.from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modifiers);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused == upDown || upDown->isAncestorOf(focused));
        QTest::keyClick(focused, c.step);
        EXPECT_EQ(upDown->Position(), c.position);
    }
}

TEST_F(UpDownTest, DoubleClickMakesTwoSteps)
{
    StartAt(5);
    // Through the window, as the windowing system delivers a double click.
    QWidget* arrows = Arrows();
    const QPoint up = arrows->mapTo(&form, QPoint(arrows->width() / 2, arrows->height() / 4));
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, up);
    EXPECT_EQ(upDown->Position(), 7);
}

TEST_F(UpDownTest, HeldArrowRepeatsByTheIncrement)
{
    upDown->SetIncrement(5);
    StartAt(0);
    QWidget* arrows = Arrows();
    const QPoint up(arrows->width() / 2, arrows->height() / 4);
    QTest::mousePress(arrows, Qt::LeftButton, {}, up);
    QTest::qWait(700);
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, up);
    const qint16 position = upDown->Position();
    EXPECT_GE(position, 10);
    EXPECT_EQ(position % 5, 0);
    QTest::qWait(200);
    EXPECT_EQ(upDown->Position(), position);
}

// Moves the pointer with the left button held, as a drag does.
void DragTo(QWidget* widget, QPoint position)
{
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Auto-repeat runs only while the pointer is over the pressed arrow.
TEST_F(UpDownTest, HeldArrowRepeatsOnlyWhileThePointerIsOverIt)
{
    StartAt(100);
    QWidget* arrows = Arrows();
    const QPoint up(arrows->width() / 2, arrows->height() / 4);
    QTest::mousePress(arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(upDown->Position(), 101);
    DragTo(arrows, QPoint(arrows->width() + 40, up.y()));
    QTest::qWait(700);
    EXPECT_EQ(upDown->Position(), 101);
    DragTo(arrows, QPoint(up.x(), arrows->height() * 3 / 4));  // over the other arrow
    QTest::qWait(300);
    EXPECT_EQ(upDown->Position(), 101);
    DragTo(arrows, up);
    QTest::qWait(500);
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, up);
    EXPECT_GT(upDown->Position(), 101);
    EXPECT_TRUE(events.filter(QStringLiteral("click:down")).isEmpty());
}

TEST_F(UpDownTest, BindingAnotherUpDownsBuddyFails)
{
    auto* other = new TUpDownEx(&form);
    other->setObjectName(QStringLiteral("Other_UD"));
    auto* otherEdit = new TIntEdit(&form);
    other->SetAssociate(otherEdit);
    try {
        other->SetAssociate(edit);
        FAIL() << "no error";
    } catch (const ControlError& error) {
        EXPECT_STREQ(error.what(), "Interval ist bereits mit Interval_UD verknüpft");
    }
    EXPECT_EQ(other->Associate(), otherEdit);
    EXPECT_EQ(upDown->Associate(), edit);
}

TEST_F(UpDownTest, UnsuitableBuddiesAreRefusedSilently)
{
    QWidget elsewhere;
    auto* foreign = new TIntEdit(&elsewhere);
    upDown->SetAssociate(foreign);
    EXPECT_EQ(upDown->Associate(), nullptr);
    auto* other = new TUpDownEx(&form);
    upDown->SetAssociate(other);
    EXPECT_EQ(upDown->Associate(), nullptr);
}

TEST_F(UpDownTest, BindingWritesThePositionThroughTheTextProperty)
{
    upDown->SetAssociate(nullptr);
    StartAt(12);
    upDown->SetAssociate(edit);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    EXPECT_EQ(edit->Value(), 12);
    EXPECT_EQ(events, QStringList{"edit-change"});
}

// The edit's change step does not run, but its value follows the text.
TEST_F(UpDownTest, StepsWriteTheBuddyWithoutItsChangeStep)
{
    StartAt(1);
    ClickArrow(true);
    EXPECT_FALSE(events.contains(QStringLiteral("edit-change")));
    EXPECT_EQ(edit->Text(), QStringLiteral("2"));
    EXPECT_EQ(edit->Value(), 2);
}

TEST_F(UpDownTest, RebuildingInsideAStepIsSafe)
{
    StartAt(5);
    upDown->OnChanging = [this](QObject*, bool&) { upDown->SetWrap(!upDown->Wrap()); };
    ClickArrow(true);
    ClickArrow(true);
    EXPECT_EQ(upDown->Position(), 5);
    EXPECT_EQ(edit->Text(), QStringLiteral("5"));
    EXPECT_EQ(edit->geometry(), QRect(96, 63, 37, 21));
}

TEST_F(UpDownTest, DestroyedBuddyIsForgotten)
{
    delete edit;
    EXPECT_EQ(upDown->Associate(), nullptr);
    upDown->SetWrap(true);
    StartAt(3);
    ClickArrow(true);
    EXPECT_EQ(events, (QStringList{"changing", "click:up:-", "change:4"}));
}

TEST(UpDownEx, DefaultsAndOrientation)
{
    TUpDownEx upDown;
    EXPECT_EQ(upDown.Min(), 0);
    EXPECT_EQ(upDown.Max(), 100);
    EXPECT_EQ(upDown.Increment(), 1);
    EXPECT_EQ(upDown.Position(), 0);
    EXPECT_TRUE(upDown.ArrowKeys());
    EXPECT_TRUE(upDown.Thousands());
    EXPECT_FALSE(upDown.Wrap());
    EXPECT_EQ(upDown.AlignButton(), udRight);
    EXPECT_EQ(upDown.Orientation(), udVertical);
    EXPECT_FALSE(upDown.HandleAllocated());

    upDown.resize(16, 24);
    upDown.SetOrientation(udHorizontal);
    EXPECT_EQ(upDown.size(), QSize(24, 16));
    upDown.SetPosition(300);
    EXPECT_EQ(upDown.Position(), 300);  // no arrows yet: the cache
}

TEST(UpDownEx, HorizontalRightArrowSteps)
{
    QWidget form;
    auto* upDown = new TUpDownEx(&form);
    upDown->SetOrientation(udHorizontal);
    upDown->setGeometry(10, 10, 32, 16);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QList<TUDBtnType> clicks;
    upDown->OnClick = [&](QObject*, TUDBtnType button) { clicks << button; };
    QWidget* arrows = upDown->findChild<UpDownControl*>();
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() * 3 / 4, 8));
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 4, 8));
    EXPECT_EQ(clicks, (QList<TUDBtnType>{udStepUp, udStepDown}));
}

} // namespace
