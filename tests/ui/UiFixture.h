#pragma once
// A program folder with its settings file and a picture folder in a temporary
// folder, and an installer that records what it is given: what a settings
// window needs to start without touching the user's desktop.

#include "PathText.h"
#include "TestFiles.h"
#include "TestImages.h"
#include "WallpaperEngine.h"
#include "WallpaperInstaller.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace kelvanor::test {

class RecordingInstaller : public WallpaperInstaller {
public:
    std::vector<std::string> installed;
    InstallOutcome install(const std::string& path, const std::string&) override
    {
        installed.push_back(path);
        return {true, "Test", true, {}};
    }
};

class WindowFolders {
public:
    WindowFolders();

    // Both end in "/".
    std::string app() const { return root_ + "/app/"; }
    std::string bilder() const { return nativeSeparators(root_ + "/bilder/"); } // as the user writes it
    std::string ini() const { return app() + "Kelvanor.ini"; }
    std::string log(const std::string& endung) const { return app() + "benutzer." + endung; }

    // The user's section, with the picture folder and these further lines.
    void writeSettings(const std::string& lines = {});
    // A one-colour JPEG below the picture folder.
    void addJpeg(const std::string& relative, int width = 40, int height = 30, Rgb colour = {200, 30, 40});
    StartupInfo startup() const { return {"benutzer", app(), bilder()}; }

private:
    QTemporaryDir dir_;
    std::string root_;
};

} // namespace kelvanor::test
