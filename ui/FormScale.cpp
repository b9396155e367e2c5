/*
 * Turns designed coordinates into pixels: every value is multiplied by one factor, and an x also
 * gains the widenings of all column boundaries at or left of it.
 */
#include "FormScale.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kelvanor {

namespace {
// Line height in pixels of the designed font; a real line of 20 pixels gives a factor of 20 / 13,
// about 1.54.
constexpr double kDesignedLineHeight = 13.0;
}

FormScale::FormScale(const QFont& font)
    // Never smaller than designed: the designed layout is the least that fits.
    : factor_(std::max(1.0, QFontMetricsF(font).height() / kDesignedLineHeight))
{
}

void FormScale::widenFrom(int from, int pixels)
{
    // A negative widening counts as none, and a second call for the same x replaces the first.
    widenings_[from] = std::max(0, pixels);
}

int FormScale::x(int designed) const
{
    int widened = 0;
    // The map is ordered by x, so the loop stops at the first boundary right of the designed
    // place.
    for (auto it = widenings_.begin(); it != widenings_.end() && it->first <= designed; ++it)
        widened += it->second;
    return int(std::lround(designed * factor_)) + widened;
}

int FormScale::y(int designed) const
{
    return int(std::lround(designed * factor_));
}

QRect FormScale::rect(int left, int top, int width, int height) const
{
    return QRect(x(left), y(top), x(left + width) - x(left), y(top + height) - y(top));
}

QRect FormScale::rect(const QRect& designed) const
{
    return rect(designed.x(), designed.y(), designed.width(), designed.height());
}

} // namespace kelvanor
