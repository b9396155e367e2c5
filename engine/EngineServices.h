#pragma once
// What the engine needs from outside: the few controls of the settings window
// it touches, the change timer, the clock, the screen, the beep and the
// wallpaper installer. The window and the tests provide them.

#include "MonitorLayout.h"
#include "image/Placement.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvanor {

class WallpaperInstaller;

// The settings window's controls that the engine fills, reads or selects.
// Setting a check box to a new state runs its click handler, as a user's
// click would (DualMonitorClick, InclusiveClick); the same state runs nothing.
class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    virtual void setBildPathText(const std::string& text) = 0;
    virtual void setIntervalPosition(std::int16_t position) = 0;
    virtual void setIntervalMinimum(int minimum) = 0;
    virtual void setProtokollChecked(bool checked) = 0;
    virtual void setBildZufallChecked(bool checked) = 0;
    virtual void setDualMonitorChecked(bool checked) = 0;
    virtual void setInclusiveChecked(bool checked) = 0;
    virtual bool isInclusiveChecked() const = 0;
    virtual void setEndungText(const std::string& text) = 0;
    virtual void setAnpassung(PictureFit fit) = 0;
    virtual void setAnzahlText(const QString& text) = 0;
    virtual void closePreview() = 0;
    virtual void selectListItem(int index) = 0;
    // A wallpaper installation problem, shown as a notification (not a modal box).
    virtual void showInstallProblem(const QString& message) = 0;
};

class ChangeTimer {
public:
    virtual ~ChangeTimer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setInterval(std::int64_t milliseconds) = 0;
    virtual std::int64_t interval() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual QSize size() const = 0; // the primary screen, in pixels, now
    // Every monitor now, the primary one among them of size().
    virtual std::vector<Monitor> monitors() const { return {}; }
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

struct EngineServices {
    SettingsControls& controls;
    ChangeTimer& timer;
    const Clock& clock;
    const Screen& screen;
    Beeper& beeper;
    WallpaperInstaller& installer;
};

} // namespace kelvanor
