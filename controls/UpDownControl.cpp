#include "UpDownControl.h"

#include "FormatEdit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace kelvanor {

namespace {

constexpr int kFirstRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;

QString WindowText(const QWidget* widget)
{
    return widget->property("text").toString();
}

} // namespace

UpDownControl::UpDownControl(QWidget* host, quint32 style, UpDownOwner& owner)
    : QWidget(host)
    , FStyle(style)
    , FOwner(owner)
    , FAccel{{0, 1}, {2, 5}, {5, 20}}
{
    // The host is the stop of the tab order, so that the focus rests on the
    // control that screen readers know; its arrow keys come here.
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    // Held down, an arrow repeats only while the pointer is on it; dragged
    // away it pauses and looks released, and it goes on when the pointer
    // comes back, as the platform's spinners do.
    connect(&FRepeat, &QTimer::timeout, this, [this] {
        FRepeat.setInterval(kRepeatIntervalMs);
        if (FPointerOnHeld)
            Step(FHeldDirection);
    });
}

UpDownControl::~UpDownControl()
{
    if (FBuddy)
        FBuddy->removeEventFilter(this);
}

void UpDownControl::DestroyWindow()
{
    SetBuddy(nullptr);
    FRepeat.stop();
    FDestroyed = true;
    hide();
}

LRESULT UpDownControl::Perform(quint32 message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UDM_SETRANGE:
        FMax = LoWord(lParam);
        FMin = HiWord(lParam);
        return 0;
    case UDM_SETPOS: {
        const int old = FPos;
        FPos = ClampToRange(LoWord(lParam));
        WriteBuddyText();
        return old;
    }
    case UDM_GETPOS:
        if (!FBuddy || !(FStyle & UDS_SETBUDDYINT))
            return MakeLong(FPos, 0);
        if (const std::optional<int> shown = BuddyInt()) {
            FPos = *shown;
            return MakeLong(FPos, 0);
        }
        return MakeLong(FPos, 1);
    case UDM_SETBUDDY:
        return SetBuddy(reinterpret_cast<QWidget*>(wParam));
    case UDM_GETACCEL: {
        auto* table = reinterpret_cast<UDACCEL*>(lParam);
        std::copy_n(FAccel.begin(), std::min<std::size_t>(wParam, FAccel.size()), table);
        return LRESULT(FAccel.size());
    }
    case UDM_SETACCEL: {
        const auto* table = reinterpret_cast<const UDACCEL*>(lParam);
        if (wParam == 0)
            return 0;
        FAccel.assign(table, table + wParam);
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT UpDownControl::SetBuddy(QWidget* buddy)
{
    QWidget* old = FBuddy;
    if (old)
        old->removeEventFilter(this);
    FBuddy = buddy;
    FollowBuddyValue();
    if (!buddy)
        return LRESULT(old);
    if (FStyle & UDS_ARROWKEYS)
        buddy->installEventFilter(this);
    PlaceBesideBuddy();
    return LRESULT(old);
}

// An integer edit's value and the position never part: what the user types,
// pastes or the program writes there is the position at once, so that the
// edit's rewrite on leaving never shows anything else.
void UpDownControl::FollowBuddyValue()
{
    disconnect(FBuddyValueWatch);
    auto* edit = qobject_cast<TCustomIntEdit*>(FBuddy.data());
    if (!edit || !(FStyle & UDS_SETBUDDYINT))
        return;
    FBuddyValueWatch = connect(edit, &TCustomIntEdit::ValueChanged, this,
                               [this](int value) { FPos = ClampToRange(value); });
}

// Narrows the buddy by the control's width and moves into the strip it freed.
void UpDownControl::PlaceBesideBuddy()
{
    if (!(FStyle & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    QWidget* host = parentWidget();
    const QRect buddy = FBuddy->geometry();
    const int width = host->width();
    if (FStyle & UDS_ALIGNRIGHT) {
        FBuddy->setGeometry(buddy.x(), buddy.y(), buddy.width() - width, buddy.height());
        host->setGeometry(buddy.x() + buddy.width() - width, buddy.y(), width, buddy.height());
    } else {
        FBuddy->setGeometry(buddy.x() + width, buddy.y(), buddy.width() - width, buddy.height());
        host->setGeometry(buddy.x(), buddy.y(), width, buddy.height());
    }
}

int UpDownControl::ClampToRange(int value) const
{
    return std::clamp(value, std::min(FMin, FMax), std::max(FMin, FMax));
}

// The number the buddy shows, when it is a whole decimal number within the range.
std::optional<int> UpDownControl::BuddyInt() const
{
    QString text = WindowText(FBuddy);
    text.remove(QLocale().groupSeparator());
    text = text.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value != ClampToRange(value))
        return std::nullopt;
    return value;
}

void UpDownControl::WriteBuddyText()
{
    if (!FBuddy || !(FStyle & UDS_SETBUDDYINT))
        return;
    QString digits = QString::number(std::abs(FPos));
    // An integer edit reads no separators: it would take the text for invalid.
    const bool separated = !(FStyle & UDS_NOTHOUSANDS) && !qobject_cast<TCustomIntEdit*>(FBuddy.data());
    if (separated) {
        const QString separator = QLocale().groupSeparator();
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, separator);
    }
    const QString text = FPos < 0 ? QLatin1Char('-') + digits : digits;
    // Straight into the buddy's window, past its text property.
    if (auto* edit = qobject_cast<TCustomEdit*>(FBuddy.data()))
        edit->SetWindowText(text);
    else
        FBuddy->setProperty("text", text);
}

int UpDownControl::CurrentIncrement() const
{
    const qint64 heldSeconds = FHeld.isValid() ? FHeld.elapsed() / 1000 : 0;
    int increment = FAccel.front().nInc;
    for (const UDACCEL& entry : FAccel)
        if (qint64(entry.nSec) <= heldSeconds)
            increment = entry.nInc;
    return increment;
}

bool UpDownControl::Offset(int delta)
{
    const int low = std::min(FMin, FMax);
    const int high = std::max(FMin, FMax);
    const bool wrap = FStyle & UDS_WRAP;
    int target = FPos + delta;
    if (target > high)
        target = wrap ? low : high;
    else if (target < low)
        target = wrap ? high : low;
    const bool moved = target != FPos;
    FPos = target;
    return moved;
}

// One step: ask the owner, move, show, report. A step first takes the
// number shown in the buddy, when valid, as its position (as a query does);
// a refused step moves nothing from there. The report goes out also when
// the step was refused or stopped at an end.
void UpDownControl::Step(int direction)
{
    if (FBuddy && (FStyle & UDS_SETBUDDYINT))
        FPos = BuddyInt().value_or(FPos);
    NMUPDOWN change{UDN_DELTAPOS, FPos, direction * CurrentIncrement()};
    const bool refused = FOwner.UpDownNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change)) != 0;
    if (FDestroyed)
        return;
    // A position set while asking stands, and the step starts there.
    if (!refused && Offset(change.iDelta))
        WriteBuddyText();
    FOwner.UpDownNotify((FStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, WPARAM(MakeLong(SB_THUMBPOSITION, FPos)), 0);
}

void UpDownControl::StartHold(int direction)
{
    FHeldDirection = direction;
    FPointerOnHeld = true;
    FHeld.start();
    update();
    Step(direction);
    if (!FDestroyed && FHeldDirection != 0)
        FRepeat.start(kFirstRepeatDelayMs);
}

QRect UpDownControl::ArrowRect(int direction) const
{
    const QRect r = rect();
    if (FStyle & UDS_HORZ) {
        const int half = r.width() / 2;
        return direction > 0 ? QRect(half, 0, r.width() - half, r.height()) : QRect(0, 0, half, r.height());
    }
    const int half = r.height() / 2;
    return direction > 0 ? QRect(0, 0, r.width(), half) : QRect(0, half, r.width(), r.height() - half);
}

void UpDownControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The buddy edit takes the focus, as the user goes on typing there.
    if (qobject_cast<QLineEdit*>(FBuddy.data()))
        FBuddy->setFocus(Qt::MouseFocusReason);
    StartHold(ArrowRect(+1).contains(event->position().toPoint()) ? +1 : -1);
}

void UpDownControl::mouseMoveEvent(QMouseEvent* event)
{
    if (FHeldDirection == 0)
        return;
    const bool onHeld = ArrowRect(FHeldDirection).contains(event->position().toPoint());
    if (onHeld != FPointerOnHeld) {
        FPointerOnHeld = onHeld;
        update();
    }
}

void UpDownControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FRepeat.stop();
    FHeldDirection = 0;
    FHeld.invalidate();
    update();
}

bool UpDownControl::HandleArrowKey(const QKeyEvent* event)
{
    int direction = 0;
    if (event->key() == Qt::Key_Up)
        direction = +1;
    else if (event->key() == Qt::Key_Down)
        direction = -1;
    if (direction == 0 || !isEnabled())
        return false;
    if (!event->isAutoRepeat())
        FHeld.start();
    Step(direction);
    return true;
}

bool UpDownControl::HostKeyPress(const QKeyEvent* event)
{
    return (FStyle & UDS_ARROWKEYS) && HandleArrowKey(event);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FBuddy && event->type() == QEvent::KeyPress)
        return HandleArrowKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = FStyle & UDS_HORZ;
    for (const int direction : {+1, -1}) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = ArrowRect(direction);
        const bool pressed = FHeldDirection == direction && FPointerOnHeld;
        button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &painter, this);
        QStyleOption arrow = button;
        arrow.rect = button.rect.adjusted(2, 2, -2, -2);
        if (pressed)
            arrow.rect.translate(1, 1);
        const QStyle::PrimitiveElement element = horizontal
            ? (direction > 0 ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
            : (direction > 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
        style()->drawPrimitive(element, &arrow, &painter, this);
    }
    if (parentWidget()->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace kelvanor
