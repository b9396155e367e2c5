/*
 * Computes top-left corners for the settings window and its preview inside the available area;
 * both placing functions finish through placeInside, which does the clamping.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace kelvanor {

// With an area of left 0 and width 1920 and a window 2000 wide, the right limit gives 1920 - 2000
// = -80, and the max with the left edge then yields 0.
QPoint placeInside(const QRect& window, const QRect& available)
{
    // The right and bottom limits first: the left and top edges win when the
    // window is larger than the area.
    const int x = std::max(available.left(), std::min(window.left(), available.right() + 1 - window.width()));
    const int y = std::max(available.top(), std::min(window.top(), available.bottom() + 1 - window.height()));
    return {x, y};
}

QPoint centredAbovePreview(QSize window, int previewHeight, const QRect& available)
{
    QRect centred(QPoint(0, 0), window);
    centred.moveCenter(available.center());
    const QPoint inside = placeInside(centred, available);
    // Clamping the window's height plus the preview's as one rectangle moves the pair up together,
    // so the preview below the window stays inside.
    const QRect withPreview(inside, QSize(window.width(), window.height() + previewHeight));
    return placeInside(withPreview, available);
}

QPoint dockedPreview(const QRect& settings, QSize preview, const QRect& available)
{
    // QRect's right() is one less than left plus width, hence the +1, which lines up the right
    // edges.
    QRect docked(QPoint(settings.right() + 1 - preview.width(), settings.bottom() + 1), preview);
    if (docked.bottom() > available.bottom() && settings.top() - preview.height() >= available.top())
        docked.moveBottom(settings.top() - 1);
    return placeInside(docked, available);
}

} // namespace kelvanor
