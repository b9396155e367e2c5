#include "TrayWatch.h"

namespace kelvanor {

std::unique_ptr<QObject> showWhenTrayExists(const std::function<void()>& show)
{
    // Qt's Windows tray adds the icon again when the taskbar (re)appears.
    show();
    return nullptr;
}

} // namespace kelvanor
