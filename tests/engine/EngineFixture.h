#pragma once
// A wallpaper engine wired to fakes that record what it does to the window,
// the timer and the desktop, in a temporary program folder.

#include "PathText.h"
#include "TestFiles.h"
#include "WallpaperEngine.h"
#include "WallpaperInstaller.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvanor::test {

class FakeControls : public SettingsControls {
public:
    WallpaperEngine* engine = nullptr;
    std::string bildPath, endung;
    std::int16_t intervalPosition = 0;
    int intervalMinimum = -1;
    bool protokoll = false, bildZufall = false, dualMonitor = false, inclusive = false;
    QString anzahl;
    PictureFit anpassung = PictureFit::Stretch;
    int previewCloses = 0;
    std::vector<int> selections;
    std::vector<QString> problems;

    void setBildPathText(const std::string& t) override { bildPath = t; }
    void setIntervalPosition(std::int16_t p) override { intervalPosition = p; }
    void setIntervalMinimum(int m) override { intervalMinimum = m; }
    void setProtokollChecked(bool c) override { protokoll = c; }
    void setBildZufallChecked(bool c) override { bildZufall = c; }
    void setDualMonitorChecked(bool c) override
    {
        if (c == dualMonitor)
            return;
        dualMonitor = c;
        engine->DualMonitorClick(c);
    }
    void setInclusiveChecked(bool c) override
    {
        if (c == inclusive)
            return;
        inclusive = c;
        engine->InclusiveClick();
    }
    bool isInclusiveChecked() const override { return inclusive; }
    void setEndungText(const std::string& t) override { endung = t; }
    void setAnpassung(PictureFit f) override { anpassung = f; }
    void setAnzahlText(const QString& t) override { anzahl = t; }
    void closePreview() override { ++previewCloses; }
    void selectListItem(int i) override { selections.push_back(i); }
    void showInstallProblem(const QString& m) override { problems.push_back(m); }
};

class FakeTimer : public ChangeTimer {
public:
    bool enabled = false;
    std::int64_t intervalMs = 1000;
    void setEnabled(bool e) override { enabled = e; }
    bool isEnabled() const override { return enabled; }
    void setInterval(std::int64_t ms) override { intervalMs = ms; }
    std::int64_t interval() const override { return intervalMs; }
};

class FakeClock : public Clock {
public:
    QDateTime current{QDate(2024, 12, 14), QTime(8, 5, 3, 250)};
    QDateTime now() const override { return current; }
};

class FakeScreen : public Screen {
public:
    QSize current{1920, 1080};
    std::vector<Monitor> layout; // several: current is the primary one's size
    QSize size() const override { return current; }
    std::vector<Monitor> monitors() const override { return layout; }
};

class FakeBeeper : public Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class FakeInstaller : public WallpaperInstaller {
public:
    std::vector<std::string> installed;
    InstallOutcome outcome{true, "Test", true, {}};
    // What the desktop's store would take.
    std::function<void(const std::string& path, const std::string& ownCopy)> onInstall;
    InstallOutcome install(const std::string& path, const std::string& ownCopy) override
    {
        if (onInstall)
            onInstall(path, ownCopy);
        installed.push_back(path);
        return outcome;
    }
    // Each change for several monitors: the pictures handed over, with their sizes then.
    std::vector<std::vector<std::pair<MonitorPicture, QSize>>> installedEach;
    bool severalMonitors = true; // the desktop shows more than the primary's picture
    bool takesSeveralMonitors() const override { return severalMonitors; }
    InstallOutcome installEach(const std::string& path, const std::vector<MonitorPicture>& pictures) override;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The program folder (ends in "/"), and a picture folder inside the temp
    // dir, written as the user writes it (on Windows with "\").
    std::string appPath() const { return root_ + "/app/"; }
    std::string picturePath() const { return nativeSeparators(root_ + "/bilder/"); }
    std::string iniPath() const { return appPath() + "Kelvanor.ini"; }

    void writeIni(const std::string& content) { writeFile(iniPath(), content); }
    // Creates a file (and its folders) below the picture folder.
    void addPicture(const std::string& relative, const std::string& content = "x");
    // Runs the start-up with the user "benutzer".
    void start();
    std::vector<std::string> catalogue() const;
    std::vector<std::string> captions() const;

    QTemporaryDir tmp_;
    std::string root_;
    FakeControls controls;
    FakeTimer timer;
    FakeClock clock;
    FakeScreen screen;
    FakeBeeper beeper;
    FakeInstaller installer;
    std::unique_ptr<WallpaperEngine> engine;
};

} // namespace kelvanor::test
