/*
 * Creates the temporary program and picture folders when constructed, then writes the settings
 * file and one-colour JPEGs into them at the paths the header's accessors give.
 */
#include "UiFixture.h"

#include <filesystem>

namespace kelvanor::test {

WindowFolders::WindowFolders() : root_(dir_.path().toStdString())
{
    std::filesystem::create_directories(app());
    std::filesystem::create_directories(bilder());
}

void WindowFolders::writeSettings(const std::string& lines)
{
    writeFile(ini(), "[benutzer]\r\nBilderverzeichnis=" + bilder() + "\r\n" + lines);
}

void WindowFolders::addJpeg(const std::string& relative, int width, int height, Rgb colour)
{
    const std::string path = bilder() + relative;
    // Nested names need their sub-folders made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeSolidJpeg(path, width, height, colour);
}

} // namespace kelvanor::test
