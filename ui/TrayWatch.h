#pragma once
// Waiting for a notification area that is not there yet (autostart before the panel).

#include <QObject>
#include <functional>
#include <memory>

namespace kelvanor {

// Calls show() once a notification area can take the icon: at once where Qt
// waits for the area itself, else when one appears. Returns what watches for
// it meanwhile (null when show() ran at once); destroying it stops the wait.
std::unique_ptr<QObject> showWhenTrayExists(const std::function<void()>& show);

} // namespace kelvanor
