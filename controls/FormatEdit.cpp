#include "FormatEdit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>
#include <optional>

namespace kelvanor {

namespace {

constexpr QChar kNoKey(0);
constexpr QChar kBackspace(8);
constexpr QChar kReturn(13);
constexpr QChar kEscape(27);

// The characters a key produces, as the key handling sees them: mostly one,
// several where a compose sequence ends in them; none for keys that produce
// no character (arrows, Delete, Shift+Insert).
QString CharactersOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(kReturn);
    case Qt::Key_Escape: return QString(kEscape);
    case Qt::Key_Backspace: return QString(kBackspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QString();
    default: break;
    }
    // Select all produces no character: it selects, in every edit.
    if (event->matches(QKeySequence::SelectAll))
        return QString();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QString(QChar(event->key() - Qt::Key_A + 1));
        return QString();
    }
    const QString text = event->text();
    const bool printable = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    return printable ? text : QString();
}

Qt::Alignment QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Every move of the focus is an entry or an exit, the activation of another
// window too (the forms' edits lose and regain the focus with their window).
// A menu that opens over the field is not: it takes the focus only while it
// is open, where the forms' menus take none at all.
bool IsEntryOrExit(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason;
}

// Nor is the focus leaving with a window that is being hidden, closed or
// destroyed: a form tells its controls of no exit when it closes, and an
// OnExit handler must not run against a window half torn down.
bool IsExit(const QFocusEvent* event, const QWidget* edit)
{
    return IsEntryOrExit(event->reason()) && !edit->window()->isHidden();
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

// Holds what the user adds to MaxLength, whichever way it comes (typed,
// pasted, dropped, committed), and lets text that the program writes pass
// whole. Every change of the text is checked here before it is reported; a
// change that would pass the limit keeps only as much of what was just
// inserted, in front of the caret, as fits, and is undone when nothing of
// it fits. Over a longer text that the program wrote the user may replace
// characters but not add any.
class TCustomEdit::UserInputLimit : public QValidator {
public:
    explicit UserInputLimit(TCustomEdit& edit)
        : QValidator(&edit)
        , FEdit(edit)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        if (FEdit.FWritingProgramText || FEdit.FMaxLength <= 0)
            return Acceptable;
        const qsizetype allowed = std::max<qsizetype>(FEdit.FMaxLength, FEdit.FTextBefore.size());
        const qsizetype excess = input.size() - allowed;
        if (excess <= 0)
            return Acceptable;
        const int cut = int(std::min<qsizetype>(excess, pos));
        input.remove(pos - cut, cut);
        pos -= cut;
        input.truncate(allowed);
        pos = std::min(pos, int(input.size()));
        return input == FEdit.FTextBefore ? Invalid : Acceptable;
    }

private:
    TCustomEdit& FEdit;
};

TCustomEdit::TCustomEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(QtAlignment(FAlignment));
    setValidator(new UserInputLimit(*this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        FTextBefore = text;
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

void TCustomEdit::SetText(const QString& value)
{
    if (value == text())
        return;
    WriteProgramText(value);
}

void TCustomEdit::SetWindowText(const QString& value)
{
    {
        const QScopedValueRollback<bool> silent(FWritingWindowText, true);
        WriteProgramText(value);
    }
    WindowTextWritten();
}

void TCustomEdit::WriteProgramText(const QString& value)
{
    {
        const QScopedValueRollback<bool> unlimited(FWritingProgramText, true);
        setText(value);
    }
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
    const QString typed = CharactersOf(event);
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.size() == 1)
        TypeCharacter(typed.front(), event);
    else
        for (const QChar c : typed)
            TypeCharacter(c, nullptr);
    event->accept();
}

// The composition shows as the input method sends it; what it commits is typed.
void TCustomEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent ending;  // the composition ends and its replacement, if any, is made
    ending.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&ending);
    for (const QChar c : committed)
        TypeCharacter(c, nullptr);
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&composing);
    }
    event->accept();
}

void TCustomEdit::TypeCharacter(QChar typed, QKeyEvent* event)
{
    QChar key = typed;
    FilterKey(key);
    if (OnKeyPress)
        OnKeyPress(this, key);
    PassKeyOn(event, typed, key);
}

// Hands the character that the key handling left to the edit. Return and
// Escape insert nothing into a one-line field; either way the key is taken,
// so no dialog button reacts to it.
void TCustomEdit::PassKeyOn(QKeyEvent* event, QChar typed, QChar key)
{
    if (key.isNull() || key == kReturn || key == kEscape)
        return;
    if (event && key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == kBackspace) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QLineEdit::keyPressEvent(&backspace);
        return;
    }
    if (!isReadOnly())
        insert(QString(key));
}

void TCustomEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!IsEntryOrExit(event->reason()))
        return;
    if (FAutoSelect)
        selectAll();
    if (OnEnter)
        OnEnter(this);
}

void TCustomEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (IsExit(event, this))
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
    StoreValue(value);
    SetWindowText(QString::number(value));
    Change();
}

void TCustomIntEdit::StoreValue(int value)
{
    if (value == FValue)
        return;
    FValue = value;
    emit ValueChanged(value);
}

void TCustomIntEdit::Change()
{
    if (const std::optional<int> parsed = ParseInteger(text()))
        StoreValue(*parsed);
    else if (FBeep)
        MessageBeep();
    TCustomEdit::Change();
}

void TCustomIntEdit::WindowTextWritten()
{
    if (const std::optional<int> parsed = ParseInteger(text()))
        StoreValue(*parsed);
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
