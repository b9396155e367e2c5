/*
 * Collapses bursts of screen signals into one call. The constructor connects every existing
 * screen, plus screens added, removed or made primary, to screensChanged. screensChanged only
 * restarts a single-shot timer, so settled_ runs once, `delay` after the last signal.
 */
#include "ScreenLayoutWatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace kelvanor {

ScreenLayoutWatch::ScreenLayoutWatch(std::function<void()> settled, std::chrono::milliseconds delay)
    : settled_(std::move(settled))
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(delay);
    // settled_ runs only from the timer, never straight from a screen signal.
    connect(&quiet_, &QTimer::timeout, this, [this] { settled_(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // A new screen is watched first, so its later changes count too.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenLayoutWatch::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenLayoutWatch::screensChanged);
}

// UniqueConnection keeps a screen that is watched twice from being connected twice.
void ScreenLayoutWatch::watch(QScreen* screen)
{
    // A new scale shows as a new geometry or a new dots-per-inch, by platform.
    connect(screen, &QScreen::geometryChanged, this, &ScreenLayoutWatch::screensChanged, Qt::UniqueConnection);
    connect(screen, &QScreen::orientationChanged, this, &ScreenLayoutWatch::screensChanged, Qt::UniqueConnection);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenLayoutWatch::screensChanged,
            Qt::UniqueConnection);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenLayoutWatch::screensChanged,
            Qt::UniqueConnection);
}

void ScreenLayoutWatch::screensChanged()
{
    // start() on a running timer starts it over, which pushes the report back.
    quiet_.start();
}

} // namespace kelvanor
