/*
 * Gives each engine test a temporary root with program and picture folders, builds the
 * WallpaperEngine over the fakes, and links the fake controls back to it. Helpers write pictures,
 * run the start-up for "benutzer" and read the engine's picture list as stored entries or as shown
 * captions. FakeInstaller::installEach records, for each change, every picture with the size its
 * file had when handed over.
 */
#include "EngineFixture.h"

#include "TestImages.h"

#include <QDir>
#include <filesystem>

namespace kelvanor::test {

void EngineTest::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    // canonicalPath resolves symbolic links in the temporary folder's path, so every path built
    // from root_ is already in canonical form.
    root_ = QDir(tmp_.path()).canonicalPath().toStdString();
    std::filesystem::create_directories(appPath());
    std::filesystem::create_directories(picturePath());
    engine = std::make_unique<WallpaperEngine>(
        EngineServices{controls, timer, clock, screen, beeper, installer}, LocaleFormats::german());
    // This must be set before any setter that calls back into the engine, such as the dual-monitor
    // or inclusive check, runs.
    controls.engine = engine.get();
}

InstallOutcome FakeInstaller::installEach(const std::string& path, const std::vector<MonitorPicture>& pictures)
{
    std::vector<std::pair<MonitorPicture, QSize>> taken;
    for (const MonitorPicture& picture : pictures) {
        int width = 0, height = 0;
        Rgb pixel{};
        // Sizes are read at call time, since a later change may write new pictures to the same
        // paths.
        readBmp24Pixel(picture.path, 0, 0, width, height, pixel);
        taken.emplace_back(picture, QSize(width, height));
    }
    installedEach.push_back(taken);
    installed.push_back(path);
    return outcome;
}

void EngineTest::addPicture(const std::string& relative, const std::string& content)
{
    writeFile(picturePath() + relative, content);
}

void EngineTest::start()
{
    engine->FormCreate({"benutzer", appPath(), picturePath()});
}

std::vector<std::string> EngineTest::catalogue() const
{
    std::vector<std::string> out;
    for (int i = 0; i < engine->FBildListe.count(); ++i)
        out.emplace_back(engine->FBildListe.at(i));
    return out;
}

std::vector<std::string> EngineTest::captions() const
{
    std::vector<std::string> out;
    for (int i = 0; i < engine->FBildListe.count(); ++i)
        out.push_back(engine->FBildListe.data(engine->FBildListe.index(i), Qt::DisplayRole).toString().toStdString());
    return out;
}

} // namespace kelvanor::test
