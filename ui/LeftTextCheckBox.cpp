/*
 * Paints the indicator at the widget's right edge and the caption in the space left of it, and
 * lets a click anywhere in the widget toggle it.
 */
#include "LeftTextCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace kelvanor {

QRect LeftTextCheckBox::indicatorRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Only the indicator's horizontal place changes; its size and vertical place stay as the style
    // computed them.
    box.moveRight(rect().right());
    return box;
}

void LeftTextCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton box = option;
    box.rect = indicatorRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

    QStyleOptionButton label = option;
    label.rect = rect();
    // The caption ends one style label spacing short of the indicator.
    label.rect.setRight(box.rect.left() - style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this));
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = label.rect;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool LeftTextCheckBox::hitButton(const QPoint& pos) const
{
    // The caption and the gap toggle too, not only the indicator.
    return rect().contains(pos);
}

} // namespace kelvanor
