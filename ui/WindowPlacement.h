#pragma once
// Where the settings window and its docked preview go on the screen's
// available area (the screen less panels): wholly inside where they fit, and
// otherwise never left of or above it, so that a window's title bar and left
// edge, with its labels, stay on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvanor {

// The top-left corner of the window moved as little as needed into the area.
QPoint placeInside(const QRect& window, const QRect& available);

// The first place of the settings window: centred, and moved up where the
// preview docked under it would otherwise leave the area.
QPoint centredAbovePreview(QSize window, int previewHeight, const QRect& available);

// The preview under the settings window's lower right corner, right edges in
// line; above the window when there is no room below but room above; inside
// the area in any case.
QPoint dockedPreview(const QRect& settings, QSize preview, const QRect& available);

} // namespace kelvanor
