#pragma once
// The format edit (aligned text, Return may move the focus on) and the
// integer edit (key filter, last valid integer as Value, beep), both on a
// common one-line edit that stands in for the forms' edit control.

#include "ControlTypes.h"

#include <QLineEdit>

namespace kelvanor {

using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// The edit control both edits build on. It behaves like a multi-line edit of
// one line: Return and Escape reach the key handling and never press a
// dialog's default or cancel button; every write through the text property
// and every edit by the user runs the change step once; a direct write of
// the window text (as the up-down makes) runs none. Every character that
// reaches it, from a key or committed by an input method (dead keys,
// compose sequences), goes through the key handling one by one; select all
// (Ctrl+A) is no character and selects, in the integer edit too. Focus entry
// and exit happen on every move of the focus, the activation of another
// window included; only a menu that opens over the field is neither.
class TCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomEdit(QWidget* parent = nullptr);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    bool EnterActive() const { return FEnterActive; }
    void SetEnterActive(bool value) { FEnterActive = value; }
    // The most characters the user may type, paste, drop or commit; 0 means
    // no limit. Text that the program writes is never cut.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }

    QString Text() const { return text(); }
    // Writing a different text runs the change step once and puts the caret at the start.
    void SetText(const QString& value);
    // Replaces the shown text without the change step, as another window writing it would.
    void SetWindowText(const QString& value);

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    // Sees the character that the control's key handling left; #0 means dropped.
    TKeyPressEvent OnKeyPress;

protected:
    // The change step: runs once for every change of the text.
    virtual void Change();
    // The control's own handling of a typed character before OnKeyPress.
    virtual void FilterKey(QChar& Key);
    // Focus lost: fires OnExit.
    virtual void DoExit();
    // After another window wrote the text (SetWindowText); no change step.
    virtual void WindowTextWritten() {}

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class UserInputLimit;

    // One typed character: the key handling, OnKeyPress, then into the text.
    // event is the key that produced it alone, if any.
    void TypeCharacter(QChar typed, QKeyEvent* event);
    void PassKeyOn(QKeyEvent* event, QChar typed, QChar key);
    void WriteProgramText(const QString& value);

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    bool FEnterActive = false;
    int FMaxLength = 0;
    bool FWritingWindowText = false;
    bool FWritingProgramText = false;
    QString FTextBefore;  // the text before the change under way
};

// Left-aligned from the start; Return goes to the edit unless EnterActive.
class TCustomFormatEdit : public TCustomEdit {
    Q_OBJECT
public:
    using TCustomEdit::TCustomEdit;
};

class TFormatEdit : public TCustomFormatEdit {
    Q_OBJECT
public:
    using TCustomFormatEdit::TCustomFormatEdit;
};

class TCustomIntEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TCustomIntEdit(QWidget* parent = nullptr);

    bool Beep() const { return FBeep; }
    void SetBeep(bool value) { FBeep = value; }
    int Value() const { return FValue; }
    // Stores the value and rewrites the text, always: the change step runs once.
    void SetValue(int value);

signals:
    // Every change of Value, whichever way it came: a buddy up-down follows it.
    void ValueChanged(int value);

protected:
    void Change() override;
    void FilterKey(QChar& Key) override;
    void DoExit() override;
    // A number written by the up-down is the value, without a change step.
    void WindowTextWritten() override;

private:
    void StoreValue(int value);
    void Reject(QChar& Key);
    int Caret() const;

    bool FBeep = true;
    int FValue = 0;
};

class TIntEdit : public TCustomIntEdit {
    Q_OBJECT
public:
    using TCustomIntEdit::TCustomIntEdit;
};

} // namespace kelvanor
