#pragma once
// The engine's clock and change timer on Qt Core.

#include "EngineServices.h"

#include <QTimer>
#include <functional>

namespace kelvanor {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A QTimer behind the ChangeTimer interface. Intervals are kept in 64 bits and
// clamped to what QTimer takes, so a hand-written interval code cannot overflow.
class QtChangeTimer : public ChangeTimer {
public:
    explicit QtChangeTimer(std::function<void()> onTick);
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return timer_.isActive(); }
    void setInterval(std::int64_t milliseconds) override;
    std::int64_t interval() const override { return interval_; }

private:
    QTimer timer_;
    std::int64_t interval_ = 1000;
};

} // namespace kelvanor
