/*
 * Adapts QTimer to ChangeTimer: interval_ keeps the requested 64-bit value, while the QTimer gets
 * it clamped.
 */
#include "QtServices.h"

#include <algorithm>
#include <limits>

namespace kelvanor {

QtChangeTimer::QtChangeTimer(std::function<void()> onTick)
{
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.setInterval(static_cast<int>(interval_));
    QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
}

void QtChangeTimer::setEnabled(bool enabled)
{
    // Only a change of state starts or stops the timer, so enabling a running timer does not
    // restart its interval.
    if (enabled == timer_.isActive())
        return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

void QtChangeTimer::setInterval(std::int64_t milliseconds)
{
    // The same interval again leaves the running rhythm alone.
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    // For example, 0 becomes 1 ms, and anything above INT_MAX becomes INT_MAX.
    const std::int64_t clamped = std::clamp<std::int64_t>(milliseconds, 1, std::numeric_limits<int>::max());
    timer_.setInterval(static_cast<int>(clamped));
}

} // namespace kelvanor
