// The format and integer edits: the key filter and change step, Return and
// Escape in a dialog, focus entry and exit, Value writes.

#include "FormatEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

using namespace kelvanor;

namespace {

// Counts beeps instead of sounding them.
class BeepCounter {
public:
    // Installing the hook in the constructor means only beeps after this object exists are
    // counted, so a test that creates it after its setup keeps setup beeps out of the count.
    BeepCounter() { SetBeepHook([this] { ++count; }); }
    // Clearing the hook on destruction keeps later code from incrementing a counter that no longer
    // exists.
    ~BeepCounter() { SetBeepHook(nullptr); }
    int count = 0;
};

// A shown window holding the edit under test and a second field to leave to.
struct Window {
    // The dialog is declared first so it is built before the member initialisers below give it
    // children; the children are parented to it and are destroyed with it.
    QDialog dialog;
    TIntEdit* intEdit = new TIntEdit(&dialog);
    TFormatEdit* formatEdit = new TFormatEdit(&dialog);
    QPushButton* okButton = new QPushButton(QStringLiteral("OK"), &dialog);
    QCheckBox* check = new QCheckBox(QStringLiteral("Schalter"), &dialog);
    // These counters are fed by the signal connections in the constructor, and the Return and
    // Escape checks read them to prove that neither the default button nor the dialog reacted.
    int accepted = 0;
    int rejected = 0;
    int clicked = 0;

    Window()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(intEdit);
        layout->addWidget(formatEdit);
        layout->addWidget(check);
        layout->addWidget(okButton);
        // Making OK the default button means Return anywhere that does not take it would click OK,
        // which the edits must prevent.
        okButton->setDefault(true);
        intEdit->setObjectName(QStringLiteral("Interval"));
        formatEdit->setObjectName(QStringLiteral("BildPath"));
        QObject::connect(&dialog, &QDialog::accepted, [this] { ++accepted; });
        QObject::connect(&dialog, &QDialog::rejected, [this] { ++rejected; });
        QObject::connect(okButton, &QPushButton::clicked, [this] { ++clicked; });
        dialog.show();
        dialog.activateWindow();
        // A dialog that is not active would drop the focus and key events sent to it, so a failed
        // activation is reported here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// One row of the key table holds the starting text and selection, the key or committed text, and
// the text, value, beep count and OnChange count expected afterwards.
struct KeyCase {
    const char* name;
    const char* text;  // written through the text property before the key
    int caret;
    // Zero means no selection, and the caret alone is placed at the row's position.
    int selectionLength;  // selected from the caret on
    Qt::Key key;  // Qt::Key_unknown: the key text is committed by an input method
    Qt::KeyboardModifiers modifiers;
    const char* keyText;
    const char* expectedText;
    // Value keeps the last valid number, so for rejected or invalid text this is the number from
    // before the key, e.g. 214748364 in PastLargestValue.
    int expectedValue;
    int expectedBeeps;
    int expectedChanges;
};

// Lets gtest name a failing row by its name instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyCase& c)
{
    return out << c.name;
}

// Worked rows: in PastLargestValue "2147483648" is one past the int maximum 2147483647, so the
// text is kept but Value stays 214748364 and one beep sounds; in HexPastLargestValue "$80000000"
// is 2^31, so Value stays at "$8000000", which is 134217728; in DollarHex "$10" is 16.
const KeyCase kKeyCases[] = {
    // name, text, caret, sel, key, modifiers, key text -> text, value, beeps, OnChange
    {"ZeroIntoEmptyIsDroppedSilently", "", 0, 0, Qt::Key_0, {}, "0", "", 0, 0, 0},
    {"DigitIntoEmpty", "", 0, 0, Qt::Key_1, {}, "1", "1", 1, 0, 1},
    {"ZeroBehindDigit", "1", 1, 0, Qt::Key_0, {}, "0", "10", 10, 0, 1},
    {"DigitReplacesLoneZero", "0", 1, 0, Qt::Key_7, {}, "7", "7", 7, 1, 2},
    {"DigitReplacesLeadingZero", "05", 1, 0, Qt::Key_3, {}, "3", "35", 35, 0, 2},
    {"MinusIntoEmptyBeepsForInvalidText", "", 0, 0, Qt::Key_Minus, {}, "-", "-", 0, 1, 1},
    {"DigitBehindMinus", "-", 1, 0, Qt::Key_5, {}, "5", "-5", -5, 0, 1},
    {"MinusInFrontOfNumber", "5", 0, 0, Qt::Key_Minus, {}, "-", "-5", -5, 0, 1},
    {"MinusNotAtStart", "5", 1, 0, Qt::Key_Minus, {}, "-", "5", 5, 1, 0},
    {"SecondMinus", "-5", 0, 0, Qt::Key_Minus, {}, "-", "-5", -5, 1, 0},
    {"MinusOverSelectedMinus", "-5", 0, 1, Qt::Key_Minus, {}, "-", "-5", -5, 1, 0},
    {"ZeroBehindLeadingMinus", "-", 1, 0, Qt::Key_0, {}, "0", "-", 0, 1, 0},
    {"ZeroOverSelectionAtStart", "12", 0, 2, Qt::Key_0, {}, "0", "12", 12, 0, 0},
    {"Letter", "12", 2, 0, Qt::Key_A, {}, "a", "12", 12, 1, 0},
    {"Space", "12", 2, 0, Qt::Key_Space, {}, " ", "12", 12, 1, 0},
    {"Plus", "12", 0, 0, Qt::Key_Plus, {}, "+", "12", 12, 1, 0},
    {"ReturnWithoutEnterActive", "12", 2, 0, Qt::Key_Return, {}, "\r", "12", 12, 1, 0},
    {"Escape", "12", 2, 0, Qt::Key_Escape, {}, "\x1b", "12", 12, 1, 0},
    {"CtrlVOnlyBeeps", "12", 2, 0, Qt::Key_V, Qt::ControlModifier, "\x16", "12", 12, 1, 0},
    {"CtrlXOnlyBeeps", "12", 0, 2, Qt::Key_X, Qt::ControlModifier, "\x18", "12", 12, 1, 0},
    {"Backspace", "12", 2, 0, Qt::Key_Backspace, {}, "\b", "1", 1, 0, 1},
    {"BackspaceToEmpty", "1", 1, 0, Qt::Key_Backspace, {}, "\b", "", 1, 1, 1},
    {"DeleteIsJudgedByChangeStep", "-5", 1, 0, Qt::Key_Delete, {}, "", "-", -5, 1, 1},
    {"DigitInFrontOfMinusIsMerelyInvalid", "-5", 0, 0, Qt::Key_3, {}, "3", "3-5", -5, 1, 1},
    {"LargestValue", "214748364", 9, 0, Qt::Key_7, {}, "7", "2147483647", 2147483647, 0, 1},
    {"PastLargestValue", "214748364", 9, 0, Qt::Key_8, {}, "8", "2147483648", 214748364, 1, 1},
    {"SmallestValue", "-214748364", 10, 0, Qt::Key_8, {}, "8", "-2147483648", -2147483647 - 1, 0, 1},
    {"LeadingBlanks", " 4", 2, 0, Qt::Key_2, {}, "2", " 42", 42, 0, 1},
    {"TrailingBlank", "1 ", 1, 0, Qt::Key_2, {}, "2", "12 ", 0, 1, 1},
    {"ExplicitPlus", "+", 1, 0, Qt::Key_7, {}, "7", "+7", 7, 0, 1},
    {"DollarHex", "$1", 2, 0, Qt::Key_0, {}, "0", "$10", 16, 0, 1},
    {"NegativeDollarHex", "-$1", 3, 0, Qt::Key_0, {}, "0", "-$10", -16, 0, 1},
    {"LetterXHex", "x1", 2, 0, Qt::Key_0, {}, "0", "x10", 16, 0, 1},
    {"ZeroXHex", "0X1", 3, 0, Qt::Key_0, {}, "0", "0X10", 16, 0, 1},
    {"HexPastLargestValue", "$8000000", 8, 0, Qt::Key_0, {}, "0", "$80000000", 134217728, 1, 1},
    {"GroupSeparatorIsInvalid", "1.44", 4, 0, Qt::Key_0, {}, "0", "1.440", 0, 1, 1},
    // Text that a key or an input method hands over whole goes through the filter character by character.
    {"KeyWithSeveralCharacters", "12", 2, 0, Qt::Key_A, {}, "a1", "121", 121, 1, 1},
    {"CommittedLettersAndSigns", "12", 2, 0, Qt::Key_unknown, {}, "a\u00B9+", "12", 12, 3, 0},
    {"CommittedDigits", "12", 2, 0, Qt::Key_unknown, {}, "34", "1234", 1234, 0, 2},
    {"CommittedZeroAtStartIsDroppedSilently", "", 0, 0, Qt::Key_unknown, {}, "05", "5", 5, 0, 1},
    {"CommittedMinusNotAtStart", "5", 1, 0, Qt::Key_unknown, {}, "-", "5", 5, 1, 0},
    {"CommittedDigitReplacesLoneZero", "0", 1, 0, Qt::Key_unknown, {}, "7", "7", 7, 1, 2},
};

// Builds an input method event with the given preedit and no attributes, sets the commit string
// and delivers it synchronously, so the edit has handled it when the call returns; an empty text
// with a preedit stands for composing without committing.
void Commit(QWidget* edit, const QString& text, const QString& preedit = QString())
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

class IntEditKeys : public testing::TestWithParam<KeyCase> {};

// Every row runs against a fresh shown window, so focus, selection and handlers from an earlier
// row cannot carry over.
TEST_P(IntEditKeys, FilterAndChangeStep)
{
    const KeyCase& c = GetParam();
    Window window;
    TIntEdit& edit = *window.intEdit;
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.dialog));
    // The text is written before OnChange is hooked and before beeps are counted, so only the
    // key's own effects reach the counters.
    edit.SetText(QString::fromUtf8(c.text));
    edit.setSelection(c.caret, c.selectionLength);
    // setSelection leaves the caret at the selection's end; without a selection the caret is
    // placed explicitly.
    if (c.selectionLength == 0)
        edit.setCursorPosition(c.caret);
    // The clipboard holds valid digits, so CtrlVOnlyBeeps shows that the paste shortcut is refused
    // rather than finding nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("34"));

    BeepCounter beeps;
    int changes = 0;
    // Each change step the edit runs must name the edit itself as sender.
    edit.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &edit);
        ++changes;
    };
    // Key_unknown marks rows whose text arrives as an input method commit instead of a key event.
    if (c.key == Qt::Key_unknown)
        Commit(&edit, QString::fromUtf8(c.keyText));
    else
        QTest::sendKeyEvent(QTest::Click, &edit, c.key, QString::fromUtf8(c.keyText), c.modifiers);

    EXPECT_EQ(edit.Text(), QString::fromUtf8(c.expectedText));
    EXPECT_EQ(edit.Value(), c.expectedValue);
    EXPECT_EQ(beeps.count, c.expectedBeeps);
    EXPECT_EQ(changes, c.expectedChanges);
    // No key in the table, Return and Escape included, may move the focus away from the edit.
    EXPECT_TRUE(edit.hasFocus());
}

// The generator turns each row's name into the test's name, so gtest needs every name in the table
// to be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, IntEditKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A fresh integer edit shows "0" right-aligned, with beeping on and EnterActive off; a fresh
// format edit is left-aligned with MaxLength 0.
TEST(IntEdit, ConstructionShowsZeroRightAligned)
{
    TIntEdit edit;
    EXPECT_EQ(edit.Text(), QStringLiteral("0"));
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_TRUE(edit.Beep());
    EXPECT_FALSE(edit.EnterActive());
    EXPECT_EQ(edit.Alignment(), taRightJustify);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    TFormatEdit format;
    EXPECT_EQ(format.Alignment(), taLeftJustify);
    EXPECT_EQ(format.MaxLength(), 0);
}

// A value write runs the change step even when the number is unchanged: the second SetValue(42)
// still counts one change and moves the caret from 2 to 0.
TEST(IntEdit, ValueWriteAlwaysRewritesTextAndRunsOneChangeStep)
{
    BeepCounter beeps;
    TIntEdit edit;
    edit.SetValue(42);
    edit.setCursorPosition(2);
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    edit.SetValue(42);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.Text(), QStringLiteral("42"));
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.SetValue(-7);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit.Text(), QStringLiteral("-7"));
    EXPECT_EQ(beeps.count, 0);
}

// The nested write runs the change step once more and stops, because 2000 triggers SetValue(1440),
// whose own change step sees 1440, which is not above the limit, so OnChange runs twice in all.
TEST(IntEdit, ValueWriteInsideOnChangeNestsOnce)
{
    TIntEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject*) {
        ++changes;
        if (edit.Value() > 1440)
            edit.SetValue(1440);
    };
    edit.SetText(QStringLiteral("2000"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit.Value(), 1440);
    EXPECT_EQ(edit.Text(), QStringLiteral("1440"));
}

// SetWindowText puts even invalid text like "1.440" into the field without a change step or a
// beep, and Value keeps its initial 0.
TEST(IntEdit, WindowTextWriteRunsNoChangeStep)
{
    BeepCounter beeps;
    TIntEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    edit.SetWindowText(QStringLiteral("1.440"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(beeps.count, 0);
    EXPECT_EQ(edit.Value(), 0);
}

// Clearing the field with Backspace beeps and runs a change step with empty text while Value keeps
// 25; leaving with Tab then writes "25" back, a second change step, before OnExit sees it.
TEST(IntEdit, LeavingShowsTheLastValidValue)
{
    Window window;
    TIntEdit& edit = *window.intEdit;
    edit.setFocus();
    edit.SetValue(25);
    BeepCounter beeps;
    QStringList events;
    edit.OnChange = [&](QObject*) { events << QStringLiteral("change:") + edit.Text(); };
    edit.OnExit = [&](QObject*) { events << QStringLiteral("exit:") + edit.Text(); };
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(beeps.count, 1);
    EXPECT_EQ(edit.Value(), 25);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_FALSE(edit.hasFocus());
    EXPECT_EQ(events, (QStringList{QStringLiteral("change:"), QStringLiteral("change:25"), QStringLiteral("exit:25")}));
    EXPECT_EQ(edit.Text(), QStringLiteral("25"));
}

// Another window taking the focus is an exit; coming back is an entry.
TEST(IntEdit, WindowActivationIsAnExitAndAnEntry)
{
    BeepCounter beeps;
    QStringList events;
    Window window;
    TIntEdit& edit = *window.intEdit;
    edit.setFocus();
    edit.SetValue(25);
    // The invalid text leaves Value at 25, which is what the exit must restore.
    edit.SetText(QStringLiteral("abc"));
    edit.setCursorPosition(1);
    edit.OnExit = [&](QObject*) { events << QStringLiteral("exit:") + edit.Text(); };
    edit.OnEnter = [&](QObject*) { events << QStringLiteral("enter:") + edit.selectedText(); };

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing activation to another window counts as an exit, and the text is already back to "25"
    // when OnExit runs.
    EXPECT_EQ(events, QStringList{QStringLiteral("exit:25")});

    window.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.dialog));
    // On return the focus comes back to the edit, and the entry selects the whole text, so OnEnter
    // sees "25" selected.
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(events, (QStringList{QStringLiteral("exit:25"), QStringLiteral("enter:25")}));

    // A window that closes takes the focus with it: no exit.
    edit.SetText(QStringLiteral("abc"));
    // Hiding the dialog is not an exit, so the invalid text stays and no event is added.
    window.dialog.hide();
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
    EXPECT_EQ(events.size(), 2);
}

// A menu over the field takes the focus for a moment: no exit, no entry.
TEST(IntEdit, AMenuIsNoExit)
{
    BeepCounter beeps;
    Window window;
    TIntEdit& edit = *window.intEdit;
    edit.setFocus();
    edit.SetText(QStringLiteral("abc"));
    edit.setCursorPosition(1);
    int exits = 0;
    int entries = 0;
    edit.OnExit = [&](QObject*) { ++exits; };
    edit.OnEnter = [&](QObject*) { ++entries; };
    QMenu menu;
    menu.addAction(QStringLiteral("Einfügen"));
    // The menu is a popup over the field; closing it and processing the pending events returns the
    // focus to the edit without an exit or an entry.
    menu.popup(edit.mapToGlobal(QPoint(2, 2)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
    // Without an entry there is no select-all, so the caret stays without a selection.
    EXPECT_FALSE(edit.hasSelectedText());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(entries, 0);
}

TEST(IntEdit, PastedTextIsJudgedOnceAndShownInDecimalOnLeaving)
{
    Window window;
    TIntEdit& edit = *window.intEdit;
    edit.setFocus();
    edit.selectAll();
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    // "$1F" is hex for 31, and the paste replaces the selected text in one step, so OnChange runs
    // once.
    QGuiApplication::clipboard()->setText(QStringLiteral("$1F"));
    edit.paste();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.Value(), 31);
    window.formatEdit->setFocus();
    // Moving the focus away rewrites the valid value in decimal.
    EXPECT_EQ(edit.Text(), QStringLiteral("31"));
}

TEST(Edits, ReturnAndEscapeNeverReachTheDefaultButton)
{
    BeepCounter beeps;
    Window window;
    window.formatEdit->SetText(QStringLiteral("C:/Bilder"));

    window.formatEdit->setFocus();
    // The format edit takes Return and Escape silently, while the integer edit beeps for each of
    // Return, keypad Enter and Escape, which gives the count of 3.
    QTest::keyClick(window.formatEdit, Qt::Key_Return);
    QTest::keyClick(window.formatEdit, Qt::Key_Escape);
    window.intEdit->setFocus();
    QTest::keyClick(window.intEdit, Qt::Key_Return);
    QTest::keyClick(window.intEdit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(window.intEdit, Qt::Key_Escape);

    EXPECT_EQ(window.clicked, 0);
    EXPECT_EQ(window.accepted, 0);
    EXPECT_EQ(window.rejected, 0);
    EXPECT_TRUE(window.dialog.isVisible());
    EXPECT_TRUE(window.intEdit->hasFocus());
    EXPECT_EQ(window.formatEdit->Text(), QStringLiteral("C:/Bilder"));
    EXPECT_EQ(beeps.count, 3);  // the integer field rejects Return, Enter and Escape

    // The same key on a check box presses the default button: the dialog is live.
    window.check->setFocus();
    QTest::keyClick(window.check, Qt::Key_Return);
    EXPECT_EQ(window.clicked, 1);
}

TEST(Edits, ReturnWithEnterActiveMovesToTheNextFieldAndHandsOnNull)
{
    BeepCounter beeps;
    Window window;
    QList<QChar> seen;
    int entered = 0;
    // With EnterActive, Return moves the focus on, and OnKeyPress receives a null character
    // instead of the Return.
    window.intEdit->SetEnterActive(true);
    window.intEdit->OnKeyPress = [&](QObject*, QChar& key) { seen << key; };
    window.formatEdit->SetText(QStringLiteral("xls"));
    window.formatEdit->OnEnter = [&](QObject*) {
        ++entered;
        EXPECT_EQ(window.formatEdit->selectedText(), QStringLiteral("xls"));
    };
    window.intEdit->setFocus();
    QTest::keyClick(window.intEdit, Qt::Key_Return);
    EXPECT_TRUE(window.formatEdit->hasFocus());
    EXPECT_EQ(entered, 1);
    // The only key OnKeyPress saw is QChar(0), and no beep sounded.
    EXPECT_EQ(seen, QList<QChar>{QChar(0)});
    EXPECT_EQ(beeps.count, 0);

    // From the format edit the next focus stop is the OK button, which gets the focus but is not
    // clicked.
    window.formatEdit->SetEnterActive(true);
    QTest::keyClick(window.formatEdit, Qt::Key_Return);
    EXPECT_TRUE(window.okButton->hasFocus());
    EXPECT_EQ(window.formatEdit->Text(), QStringLiteral("xls"));
    EXPECT_EQ(window.clicked, 0);
}

TEST(Edits, ReturnWithEnterActiveWithoutParentIsSwallowed)
{
    // A top-level edit has no next field to move to, so Return is swallowed and the focus and text
    // stay.
    TFormatEdit edit;
    edit.SetEnterActive(true);
    edit.SetText(QStringLiteral("abc"));
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
}

TEST(Edits, FocusEntrySelectsAllOnlyWithAutoSelect)
{
    Window window;
    window.formatEdit->SetText(QStringLiteral("Pfad"));
    window.intEdit->setFocus();
    // OtherFocusReason counts as an entry, which with AutoSelect on selects the whole text.
    window.formatEdit->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(window.formatEdit->selectedText(), QStringLiteral("Pfad"));

    window.intEdit->setFocus();
    // With AutoSelect off the entry keeps the caret placed before it, so nothing is selected.
    window.formatEdit->SetAutoSelect(false);
    window.formatEdit->setCursorPosition(2);
    window.formatEdit->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(window.formatEdit->hasSelectedText());
}

TEST(FormatEdit, TextWritesRunTheChangeStepOnlyForNewText)
{
    BeepCounter beeps;
    TFormatEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    // Writing the same text twice runs the change step once, and a different text runs it again.
    edit.SetText(QStringLiteral("xls"));
    edit.SetText(QStringLiteral("xls"));
    EXPECT_EQ(changes, 1);
    edit.SetText(QStringLiteral("abc"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(beeps.count, 0);
    edit.SetMaxLength(3);
    EXPECT_EQ(edit.MaxLength(), 3);
}

TEST(FormatEdit, TypingReachesOnKeyPressAndTheText)
{
    Window window;
    TFormatEdit& edit = *window.formatEdit;
    edit.setFocus();
    edit.SetText(QStringLiteral("ab"));
    edit.setCursorPosition(2);
    // Setting the key to null drops it and changing it replaces the typed character, so "cxu"
    // typed after "ab" gives "abcU".
    edit.OnKeyPress = [](QObject*, QChar& key) {
        if (key == u'x')
            key = QChar(0);
        else if (key == u'u')
            key = u'U';
    };
    QTest::keyClicks(&edit, QStringLiteral("cxu"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abcU"));
}

// Committed text reaches OnKeyPress character by character, as typed text does.
TEST(FormatEdit, CommittedTextGoesThroughOnKeyPress)
{
    Window window;
    TFormatEdit& edit = *window.formatEdit;
    edit.setFocus();
    edit.SetText(QStringLiteral("ab"));
    edit.setCursorPosition(2);
    QString seen;
    edit.OnKeyPress = [&](QObject*, QChar& key) {
        seen += key;
        if (key == u'x')
            key = QChar(0);
        else if (key == u'u')
            key = u'U';
    };
    // A preedit-only event is composition in progress, so nothing reaches OnKeyPress or the text.
    Commit(&edit, QString(), QStringLiteral("c"));  // composing: nothing typed yet
    EXPECT_EQ(edit.Text(), QStringLiteral("ab"));
    EXPECT_TRUE(seen.isEmpty());
    Commit(&edit, QStringLiteral("cxu"));
    EXPECT_EQ(seen, QStringLiteral("cxu"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abcU"));
    // With the x dropped the text has four characters, so the caret sits at its end, position 4.
    EXPECT_EQ(edit.cursorPosition(), 4);
}

// The limit stops the user, never the program.
TEST(FormatEdit, MaxLengthLimitsOnlyWhatTheUserTypesOrPastes)
{
    Window window;
    TFormatEdit& edit = *window.formatEdit;
    edit.setFocus();
    int changes = 0;
    edit.OnChange = [&](QObject*) { ++changes; };
    // The limit applies only to user input, so SetText and SetWindowText both write past it.
    edit.SetMaxLength(3);
    EXPECT_EQ(edit.MaxLength(), 3);
    edit.SetText(QStringLiteral("xlsx"));
    EXPECT_EQ(edit.Text(), QStringLiteral("xlsx"));
    EXPECT_EQ(changes, 1);
    edit.SetWindowText(QStringLiteral("abcdef"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abcdef"));

    // Typed, pasted and committed text stops at the limit.
    edit.SetText(QStringLiteral("a"));
    edit.setCursorPosition(1);
    changes = 0;
    // With limit 3 after "a", only "b" and "c" fit and "d" is refused, so two change steps run.
    QTest::keyClicks(&edit, QStringLiteral("bcd"));
    EXPECT_EQ(edit.Text(), QStringLiteral("abc"));
    EXPECT_EQ(changes, 2);
    edit.SetText(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("csv;txt"));
    // Ctrl+V inserts only the first three characters of "csv;txt"; paste() after "t" has room for
    // two, giving "tcs"; the commit "ocx" before "d" also fits two, giving "ocd".
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QStringLiteral("csv"));
    edit.SetText(QStringLiteral("t"));
    edit.setCursorPosition(1);
    edit.paste();
    EXPECT_EQ(edit.Text(), QStringLiteral("tcs"));
    edit.SetText(QStringLiteral("d"));
    edit.setCursorPosition(0);
    Commit(&edit, QStringLiteral("ocx"));
    EXPECT_EQ(edit.Text(), QStringLiteral("ocd"));

    // Over a longer text that the program wrote, the user may replace but not add.
    edit.SetText(QStringLiteral("xlsx"));
    edit.setCursorPosition(4);
    // At four characters the text is already over the limit, so a typed character is refused,
    // while Backspace and replacing a full selection shorten it.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.Text(), QStringLiteral("xlsx"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), QStringLiteral("xls"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(edit.Text(), QStringLiteral("c"));

    // The integer field shows every value written to it.
    TIntEdit& number = *window.intEdit;
    // The integer field's limit does not stop a value write, so the four digits of 1440 are shown
    // whole.
    number.SetMaxLength(2);
    number.SetValue(1440);
    EXPECT_EQ(number.Text(), QStringLiteral("1440"));
    EXPECT_EQ(number.Value(), 1440);

    // Zero means no limit, so typing may lengthen the text again.
    edit.SetMaxLength(0);
    EXPECT_EQ(edit.MaxLength(), 0);
    edit.SetText(QStringLiteral("c"));
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("sv"));
    EXPECT_EQ(edit.Text(), QStringLiteral("csv"));
}

} // namespace
