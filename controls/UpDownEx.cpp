#include "UpDownEx.h"

#include "FormatEdit.h"

#include <QAccessible>
#include <QListView>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeView>

namespace kelvanor {

TCustomUpDownEx::TCustomUpDownEx(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // As wide as a vertical scroll bar, one and a half of its arrows high (an arrow is as high as the bar is wide).
    const int scrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(scrollWidth, scrollWidth + scrollWidth / 2);
}

LRESULT TCustomUpDownEx::Perform(quint32 message, WPARAM wParam, LPARAM lParam)
{
    return FHandle->Perform(message, wParam, lParam);
}

quint32 TCustomUpDownEx::CreateParams() const
{
    quint32 style = UDS_SETBUDDYINT;
    style |= FAlignButton == udRight ? UDS_ALIGNRIGHT : UDS_ALIGNLEFT;
    if (FOrientation == udHorizontal)
        style |= UDS_HORZ;
    if (FArrowKeys)
        style |= UDS_ARROWKEYS;
    if (!FThousands)
        style |= UDS_NOTHOUSANDS;
    if (FWrap)
        style |= UDS_WRAP;
    return style;
}

void TCustomUpDownEx::HandleNeeded()
{
    if (!FHandle)
        CreateWnd();
}

void TCustomUpDownEx::CreateWnd()
{
    FHandle = new UpDownControl(this, CreateParams(), *this);
    FHandle->show();
    if (FAssociate) {
        AttachWithCompensation(FAssociate);
        Perform(UDM_SETBUDDY, WPARAM(FAssociate), 0);
    }
    SendRange();
    Perform(UDM_SETPOS, 0, MakeLong(FPosition, 0));
    SendIncrement();
}

void TCustomUpDownEx::RecreateWnd()
{
    if (!FHandle)
        return;
    // The old arrows may be in the middle of a step of their own: they go later.
    FHandle->DestroyWindow();
    FHandle->deleteLater();
    FHandle = nullptr;
    CreateWnd();
}

// Attaching narrows the buddy and may move it; undo that first, so that the
// second attachment leaves the buddy as it was, with the arrows beside it.
void TCustomUpDownEx::AttachWithCompensation(QWidget* buddy)
{
    const int width0 = buddy->width();
    const int left0 = buddy->x();
    Perform(UDM_SETBUDDY, WPARAM(buddy), 0);
    const int width1 = buddy->width();
    const int left1 = buddy->x();
    buddy->setGeometry(2 * left0 - left1, buddy->y(), 2 * width0 - width1, buddy->height());
}

void TCustomUpDownEx::DetachBuddy()
{
    if (FHandle)
        Perform(UDM_SETBUDDY, 0, 0);
}

void TCustomUpDownEx::SendRange()
{
    Perform(UDM_SETRANGE, 0, MakeLong(FMax, FMin));
}

void TCustomUpDownEx::SendIncrement()
{
    UDACCEL accel{};
    Perform(UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    accel.nInc = FIncrement;
    Perform(UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

// A property that the window's style holds: the arrows are made anew.
template <typename T>
void TCustomUpDownEx::RebuildOnChange(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    DetachBuddy();
    RecreateWnd();
}

void TCustomUpDownEx::SetAlignButton(TUDAlignButton value)
{
    RebuildOnChange(FAlignButton, value);
}

void TCustomUpDownEx::SetArrowKeys(bool value)
{
    RebuildOnChange(FArrowKeys, value);
}

void TCustomUpDownEx::SetThousands(bool value)
{
    RebuildOnChange(FThousands, value);
}

void TCustomUpDownEx::SetWrap(bool value)
{
    RebuildOnChange(FWrap, value);
}

void TCustomUpDownEx::SetOrientation(TUDOrientation value)
{
    if (FOrientation == value)
        return;
    FOrientation = value;
    resize(height(), width());
    DetachBuddy();
    RecreateWnd();
}

// Neither end is checked against the other, nor is the position touched.
void TCustomUpDownEx::SetRangeEnd(qint16& end, qint16 value)
{
    if (end == value)
        return;
    end = value;
    if (FHandle)
        SendRange();
}

void TCustomUpDownEx::SetMin(qint16 value)
{
    SetRangeEnd(FMin, value);
}

void TCustomUpDownEx::SetMax(qint16 value)
{
    SetRangeEnd(FMax, value);
}

void TCustomUpDownEx::SetIncrement(int value)
{
    if (FIncrement == value)
        return;
    FIncrement = value;
    if (FHandle)
        SendIncrement();
}

qint16 TCustomUpDownEx::Position()
{
    if (FHandle)
        FPosition = LoWord(Perform(UDM_GETPOS, 0, 0));
    return FPosition;
}

void TCustomUpDownEx::SetPosition(qint16 value)
{
    if (value == FPosition)
        return;
    FPosition = value;
    if (FHandle)
        Perform(UDM_SETPOS, 0, MakeLong(value, 0));
    ReportValueChange();
}

qint16 TCustomUpDownEx::ShownPosition() const
{
    return FHandle ? qint16(FHandle->CurrentPos()) : FPosition;
}

void TCustomUpDownEx::ReportValueChange()
{
    QAccessibleValueChangeEvent event(this, ShownPosition());
    QAccessible::updateAccessibility(&event);
}

bool TCustomUpDownEx::Accepts(const QWidget* buddy) const
{
    return buddy && buddy->parentWidget() == parentWidget() && !qobject_cast<const TCustomUpDownEx*>(buddy)
        && !qobject_cast<const QTreeView*>(buddy) && !qobject_cast<const QListView*>(buddy);
}

void TCustomUpDownEx::SetAssociate(QWidget* value)
{
    if (value && parentWidget()) {
        for (QObject* sibling : parentWidget()->children()) {
            const auto* other = qobject_cast<const TCustomUpDownEx*>(sibling);
            if (other && other != this && other->FAssociate == value)
                throw ControlError(QStringLiteral("%1 ist bereits mit %2 verknüpft")
                                       .arg(value->objectName(), other->objectName())
                                       .toStdString());
        }
    }
    if (FAssociate) {
        DetachBuddy();
        disconnect(FAssociateWatch);
        FAssociate = nullptr;
    }
    if (!Accepts(value))
        return;
    if (FHandle) {
        AttachWithCompensation(value);
        Perform(UDM_SETBUDDY, WPARAM(value), 0);
    }
    FAssociate = value;
    FAssociateWatch = connect(value, &QObject::destroyed, this, &TCustomUpDownEx::AssociateDestroyed);
    if (auto* edit = qobject_cast<TCustomEdit*>(value))
        edit->SetText(QString::number(FPosition));
    else if (auto* lineEdit = qobject_cast<QLineEdit*>(value))
        lineEdit->setText(QString::number(FPosition));
}

void TCustomUpDownEx::AssociateDestroyed()
{
    DetachBuddy();
    FAssociate = nullptr;
}

LRESULT TCustomUpDownEx::UpDownNotify(quint32 message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (change->code != UDN_DELTAPOS)
            return 0;
        bool allowChange = true;
        const qint16 before = FPosition;
        if (OnChanging)
            OnChanging(this, allowChange);
        // The step starts where the arrows start it (the number typed into
        // the buddy, when valid), so that a click tells the direction of this
        // step and a refused one reports none. A position written while
        // asking stands.
        if (FPosition == before)
            FPosition = qint16(change->iPos);
        return allowChange ? 0 : 1;
    }
    if ((message == WM_VSCROLL || message == WM_HSCROLL) && LoWord(LPARAM(wParam)) == SB_THUMBPOSITION) {
        const qint16 position = HiWord(LPARAM(wParam));
        if (OnClick && position != FPosition)
            OnClick(this, position > FPosition ? udStepUp : udStepDown);
        FPosition = position;
        ReportValueChange();
        if (OnChange)
            OnChange(this, position);
    }
    return 0;
}

void TCustomUpDownEx::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    HandleNeeded();
}

void TCustomUpDownEx::keyPressEvent(QKeyEvent* event)
{
    if (!FHandle || !FHandle->HostKeyPress(event))
        QWidget::keyPressEvent(event);
}

// The arrows draw the focus frame.
void TCustomUpDownEx::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (FHandle)
        FHandle->update();
}

void TCustomUpDownEx::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (FHandle)
        FHandle->update();
}

// The arrows are drawn anew at the new size.
void TCustomUpDownEx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FHandle) {
        FHandle->setGeometry(rect());
        FHandle->update();
    }
}

} // namespace kelvanor
