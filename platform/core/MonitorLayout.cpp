/*
 * Turns the desktop's monitor modes into rectangles of one spanning picture. Positions are shifted
 * so the smallest x and y become 0, and positions and sizes are brought to the largest scale
 * present.
 */
#include "MonitorLayout.h"

#include <algorithm>
#include <cmath>

namespace kelvanor {
namespace {

QSize shownSize(const MonitorMode& mode)
{
    // A 90 or 270 degree turn swaps width and height: 1920x1080 at 90 shows as 1080x1920.
    const bool onItsSide = mode.rotation % 180 != 0;
    return onItsSide ? mode.mode.transposed() : mode.mode;
}

int scaled(double value, double factor)
{
    return static_cast<int>(std::lround(value * factor));
}

std::size_t primaryIndex(const std::vector<MonitorMode>& modes)
{
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].primary)
            return i;
    // With none marked primary, the monitor at layout position 0,0 is taken, else the first.
    for (std::size_t i = 0; i < modes.size(); ++i)
        if (modes[i].position.isNull())
            return i;
    return 0;
}

} // namespace

std::vector<Monitor> monitorLayout(const std::vector<MonitorMode>& modes)
{
    if (modes.empty())
        return {};
    QPoint origin = modes.front().position;
    double largestScale = 0;
    for (const MonitorMode& mode : modes) {
        origin.setX(std::min(origin.x(), mode.position.x()));
        origin.setY(std::min(origin.y(), mode.position.y()));
        // A scale of zero or below counts as 1.
        largestScale = std::max(largestScale, mode.scale > 0 ? mode.scale : 1.0);
    }
    const std::size_t primary = primaryIndex(modes);
    std::vector<Monitor> monitors;
    monitors.reserve(modes.size());
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const MonitorMode& mode = modes[i];
        const QSize size = shownSize(mode);
        const double scale = mode.scale > 0 ? mode.scale : 1.0;
        const QPoint offset = mode.position - origin;
        // Its layout units, at the spanning picture's scale.
        const double factor = largestScale / scale;
        // With largest scale 2, a scale-1 monitor at offset 1920,0 showing 1920x1080 gets 3840,0
        // sized 3840x2160, while a scale-2 monitor keeps its pixel size.
        const QRect inDesktop(scaled(offset.x(), largestScale), scaled(offset.y(), largestScale),
                              scaled(size.width(), factor), scaled(size.height(), factor));
        monitors.push_back({mode.name, size, inDesktop, i == primary});
    }
    return monitors;
}

QSize desktopSize(const std::vector<Monitor>& monitors)
{
    QRect box;
    for (const Monitor& monitor : monitors)
        box = box.united(monitor.inDesktop);
    // QRect's right() is x + width - 1, so right + 1 is the width measured from 0,0.
    return box.isEmpty() ? QSize() : QSize(box.right() + 1, box.bottom() + 1);
}

} // namespace kelvanor
