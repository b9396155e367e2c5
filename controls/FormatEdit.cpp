#include "FormatEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <optional>

namespace kelvanor {

namespace {

constexpr QChar kNoKey(0);
constexpr QChar kBackspace(8);
constexpr QChar kReturn(13);
constexpr QChar kEscape(27);
constexpr int kLargestLength = 32767;  // what a one-line edit holds without a limit

// The character a key produces, as the key handling sees it; none for keys
// that produce no character (arrows, Delete, Shift+Insert).
QChar CharacterOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kReturn;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kNoKey;
    default: break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(event->key() - Qt::Key_A + 1);
        return kNoKey;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return kNoKey;
}

Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Entry and exit are moves of the focus between the controls of a window; a
// context menu or another window taking the focus for a while is neither.
bool MovesBetweenControls(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= '0' && u <= '9')
        digit = u - '0';
    else if (u >= 'a' && u <= 'f')
        digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        digit = u - 'A' + 10;
    return digit < base ? digit : -1;
}

// The integer syntax of the forms: leading blanks, a sign, decimal digits or
// hexadecimal ones after "$", "x" or "0x"; nothing after the digits; 32 bits.
std::optional<int> ParseInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    constexpr qint64 kLimit = 2147483648LL;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > kLimit - 1)
        return std::nullopt;
    return int(value);
}

} // namespace

// ---- TCustomEdit

TCustomEdit::TCustomEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(QtAlignment(FAlignment));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FWritingWindowText)
            Change();
    });
}

void TCustomEdit::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    setAlignment(QtAlignment(value));
}

int TCustomEdit::MaxLength() const
{
    return maxLength() >= kLargestLength ? 0 : maxLength();
}

void TCustomEdit::SetMaxLength(int value)
{
    setMaxLength(value <= 0 ? kLargestLength : value);
}

void TCustomEdit::SetText(const QString& value)
{
    if (value == text())
        return;
    setText(value);
    setCursorPosition(0);
}

void TCustomEdit::SetWindowText(const QString& value)
{
    const QScopedValueRollback<bool> silent(FWritingWindowText, true);
    setText(value);
    setCursorPosition(0);
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::FilterKey(QChar& Key)
{
    if (Key != kReturn || !FEnterActive)
        return;
    if (window() != this)
        focusNextChild();
    Key = kNoKey;
}

void TCustomEdit::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TCustomEdit::keyPressEvent(QKeyEvent* event)
{
    const QChar typed = CharacterOf(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed;
    FilterKey(key);
    if (OnKeyPress)
        OnKeyPress(this, key);
    PassKeyOn(event, typed, key);
    event->accept();
}

// Hands the character that the key handling left to the edit. Return and
// Escape insert nothing into a one-line field; either way the key is taken,
// so no dialog button reacts to it.
void TCustomEdit::PassKeyOn(QKeyEvent* event, QChar typed, QChar key)
{
    if (key.isNull() || key == kReturn || key == kEscape)
        return;
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool backspace = key == kBackspace;
    QKeyEvent replaced(QEvent::KeyPress, backspace ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                       backspace ? QString() : QString(key));
    QLineEdit::keyPressEvent(&replaced);
}

void TCustomEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!MovesBetweenControls(event->reason()))
        return;
    if (FAutoSelect)
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TCustomEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (MovesBetweenControls(event->reason()))
        DoExit();
}

// ---- TCustomIntEdit

TCustomIntEdit::TCustomIntEdit(QWidget* parent)
    : TCustomEdit(parent)
{
    SetAlignment(taRightJustify);
    SetText(QStringLiteral("0"));
}

void TCustomIntEdit::SetValue(int value)
{
    FValue = value;
    SetWindowText(QString::number(value));
    Change();
}

void TCustomIntEdit::Change()
{
    if (const std::optional<int> parsed = ParseInteger(text()))
        FValue = *parsed;
    else if (FBeep)
        MessageBeep();
    TCustomEdit::Change();
}

void TCustomIntEdit::Reject(QChar& Key)
{
    if (FBeep)
        MessageBeep();
    Key = kNoKey;
}

int TCustomIntEdit::Caret() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

// The key filter, one rule after the other; a rule sees what the earlier ones left.
void TCustomIntEdit::FilterKey(QChar& Key)
{
    TCustomEdit::FilterKey(Key);
    const auto firstIs = [this](char16_t c) { return !text().isEmpty() && text().at(0) == c; };
    const bool digit = Key >= u'0' && Key <= u'9';
    if (!(Key.isNull() || Key == kBackspace || Key == u'-' || digit))
        Reject(Key);
    if (Key == u'-' && Caret() != 0)
        Reject(Key);
    if (Key == u'-' && firstIs(u'-'))
        Reject(Key);
    if (Key == u'0' && !hasSelectedText() && Caret() == 1 && firstIs(u'-'))
        Reject(Key);
    if (Key == u'0' && Caret() == 0)
        Key = kNoKey;
    // A leading zero gives way to the digit typed behind it.
    if (Caret() == 1 && !Key.isNull() && firstIs(u'0'))
        SetText(text().mid(1));
}

void TCustomIntEdit::DoExit()
{
    SetText(QString::number(FValue));
    TCustomEdit::DoExit();
}

} // namespace kelvanor
