#pragma once
// Notices when the monitors change (added, removed, resized, turned, scaled)
// and reports it once they have been still for a while: a change of layout
// comes as a burst of signals, and each report costs a render.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QScreen;

namespace kelvanor {

class ScreenLayoutWatch : public QObject {
public:
    // settled runs on the event loop, `delay` after the last signal of a burst.
    explicit ScreenLayoutWatch(std::function<void()> settled,
                               std::chrono::milliseconds delay = std::chrono::seconds(2));

private:
    void watch(QScreen* screen);
    void screensChanged();

    std::function<void()> settled_;
    QTimer quiet_;
};

} // namespace kelvanor
