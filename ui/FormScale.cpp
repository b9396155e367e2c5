#include "FormScale.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace kelvanor {

namespace {
constexpr double kDesignedCharWidth = 5.0;
constexpr double kDesignedCharHeight = 13.0;
}

FormScale::FormScale(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double averageWidth = metrics.horizontalAdvance(letters) / double(letters.size());
    // Never smaller than designed: the designed layout is the least that fits.
    ratioX_ = std::max(1.0, averageWidth / kDesignedCharWidth);
    ratioY_ = std::max(1.0, metrics.height() / kDesignedCharHeight);
}

int FormScale::x(int designed) const
{
    return int(std::lround(designed * ratioX_));
}

int FormScale::y(int designed) const
{
    return int(std::lround(designed * ratioY_));
}

QRect FormScale::rect(int left, int top, int width, int height) const
{
    return QRect(x(left), y(top), x(left + width) - x(left), y(top + height) - y(top));
}

} // namespace kelvanor
