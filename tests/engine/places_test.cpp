// A program that keeps its files in the user's folder: settings and log that lie
// only beside the program are read from there and carried over at the first write.

#include "EngineFixture.h"

#include "Error.h"
#include "TestImages.h"

#include <filesystem>

namespace kelvanor::test {
namespace {

// Fixture that keeps the settings and log in a user folder, with the former files beside the
// program.
class Places : public EngineTest {
protected:
    std::string userFolder() const { return root_ + "/config/kelvanor/"; }
    void startInUserFolder()
    {
        // The fourth argument is the program folder, where the former settings and log are read
        // from.
        engine->FormCreate({"benutzer", userFolder(), picturePath(), appPath()});
    }
    // Another user's section comes first, so the carry-over must keep foreign sections and the key
    // order intact.
    std::string formerIni() const
    {
        return "[anna]\r\nWechselzeit=30\r\n\r\n[benutzer]\r\nBilderverzeichnis=" + picturePath()
            + "\r\nWechselzeit=8\r\nProtokoll=1\r\nBildZufall=0\r\nErweiterung=log\r\nLWechsel=01.12.2024\r\n";
    }
};

TEST_F(Places, FormerFilesAreReadAndCarriedOverByTheFirstWrites)
{
    writeIni(formerIni());
    writeFile(appPath() + "benutzer.log", "01.12.2024\t07:00:00\t01.12.2024\t09:00:00\t02:00:00\r\n");
    writeSolidJpeg(picturePath() + "a.jpg", 8, 6, {200, 30, 40});
    writeSolidJpeg(picturePath() + "b.jpg", 8, 6, {20, 40, 210});

    startInUserFolder();
    EXPECT_EQ(engine->FWechselzeit, 8);
    EXPECT_TRUE(engine->FProtokoll);
    // The former log is copied into the user folder, and this run's start entry, dated by the
    // fixture's clock, is appended after it.
    EXPECT_EQ(readFile(userFolder() + "benutzer.log"),
              "01.12.2024\t07:00:00\t01.12.2024\t09:00:00\t02:00:00\r\n14.12.2024\t08:05:03");

    // A change writes two keys only; the others must come along from the former file.
    engine->M_WechselClick();
    // The user-folder file is the former text byte for byte, with Position=1 added as the only new
    // line.
    EXPECT_EQ(readFile(userFolder() + "Kelvanor.ini"),
              "[anna]\r\nWechselzeit=30\r\n\r\n[benutzer]\r\nBilderverzeichnis=" + picturePath()
                  + "\r\nWechselzeit=8\r\nProtokoll=1\r\nBildZufall=0\r\nErweiterung=log\r\nLWechsel=01.12.2024\r\n"
                    "Position=1\r\n");
    engine->FWechselzeit = 9;
    engine->SaveSettings();
    engine->FormDestroy();

    // Reloading reads 9 from the user folder, while the former files beside the program stay
    // unchanged and are the only files there.
    engine->LoadSettings();
    EXPECT_EQ(engine->FWechselzeit, 9);
    EXPECT_EQ(readFile(iniPath()), formerIni()) << "nothing is written beside the program";
    EXPECT_EQ(readFile(appPath() + "benutzer.log"), "01.12.2024\t07:00:00\t01.12.2024\t09:00:00\t02:00:00\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(appPath()))
        EXPECT_TRUE(entry.path().filename() == "Kelvanor.ini" || entry.path().filename() == "benutzer.log")
            << entry.path();
}

TEST_F(Places, ConfigFolderThatCannotBeCreatedLosesNothing)
{
    const std::string former = "[benutzer]\r\nWechselzeit=8\r\n";
    writeIni(former);
    // A plain file at the config path makes creating the user folder fail.
    writeFile(root_ + "/config", "a file where the folder belongs");
    startInUserFolder();
    // Loading still works from the former settings beside the program.
    EXPECT_EQ(engine->FWechselzeit, 8);
    const std::string expected = "Ordner " + shownPath(userFolder()) + " kann nicht erstellt werden";
    try {
        engine->FWechselzeit = 9;
        engine->SaveSettings();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    // A failed save keeps the value in memory and leaves the former file untouched.
    EXPECT_EQ(engine->FWechselzeit, 9) << "the setting stays in the program";
    EXPECT_EQ(readFile(iniPath()), former);
}

} // namespace
} // namespace kelvanor::test
