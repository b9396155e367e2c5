// Building the picture catalogue.

#include "EngineFixture.h"
#include "EnvironmentScope.h"
#include "TestProcesses.h"

#ifndef _WIN32
#include <fcntl.h>
#endif
#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace kelvanor::test {
namespace {

using Catalogue = EngineTest;
using Strings = std::vector<std::string>;

// Relative paths as the list shows them: with "\" between folders on Windows.
Strings native(Strings paths)
{
    for (std::string& path : paths)
        path = nativeSeparators(path);
    return paths;
}

TEST_F(Catalogue, PicturesByExtensionDepthFirstWithRelativeCaptions)
{
    for (const char* name : {"a.JPG", "b.jpeg", "c.gif", "d.Bmp", "s/e.jpg", "t/u/f.jpg", "g.jpg.txt", "h.txt.jpg",
                             ".versteckt.jpg", "ohnepunkt", "ferien.jpg/i.jpeg", "z.jpg", "k.png", "l.WebP", "m.AVIF",
                             "n.heic", "o.HeIf", "s/p.jxl", "q.tiff", "r.png.bak", "u.jp", "v.avi"})
        addPicture(name);
    start();
    const Strings expected{".versteckt.jpg", "a.JPG", "b.jpeg", "d.Bmp", "ferien.jpg/i.jpeg", "h.txt.jpg", "k.png",
                           "l.WebP", "m.AVIF", "n.heic", "o.HeIf", "s/e.jpg", "s/p.jxl", "t/u/f.jpg", "z.jpg"};
    Strings paths;
    for (const std::string& name : expected)
        paths.push_back(picturePath() + name);
    EXPECT_EQ(catalogue(), native(paths));
    EXPECT_EQ(captions(), native(expected));
    EXPECT_EQ(controls.anzahl, "Anzahl Bilder: 15");
    EXPECT_EQ(engine->FBildListe.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Dateiname");
}

// The program's own wallpaper in the picture folder is no picture: in order it
// would come up again and again, stretched from its own copy. A picture of the
// user's of that name in a sub-folder stays.
TEST_F(Catalogue, OwnWallpaperFileIsLeftOut)
{
    for (const char* name : {"a.jpg", "kelvanor.bmp", "s/kelvanor.bmp", "z.jpg"})
        addPicture(name);
    start();
    EXPECT_EQ(captions(), native({"a.jpg", "s/kelvanor.bmp", "z.jpg"}));
    EXPECT_EQ(controls.anzahl, "Anzahl Bilder: 3");
    EXPECT_EQ(engine->wallpaperPath(), picturePath() + "kelvanor.bmp");
}

TEST_F(Catalogue, WithoutSubfoldersOnlyTheFolderItself)
{
    for (const char* name : {"a.jpg", "s/e.jpg"})
        addPicture(name);
    writeIni("[benutzer]\r\nInclusive=0\r\n");
    start();
    EXPECT_EQ(captions(), Strings{"a.jpg"});
    // Ticking the box rebuilds at once, before OK stores it.
    controls.setInclusiveChecked(true);
    EXPECT_EQ(captions(), native({"a.jpg", "s/e.jpg"}));
    EXPECT_FALSE(engine->FInclusive);
}

TEST_F(Catalogue, MissingOrEmptyFolderGivesEmptyCatalogue)
{
    for (const std::string& folder : {picturePath(), root_ + "/gibtsnicht/", std::string()}) {
        writeIni("[benutzer]\r\nBilderverzeichnis=" + folder + "\r\n");
        start();
        EXPECT_EQ(engine->FBildListe.count(), 0) << folder;
        EXPECT_EQ(controls.anzahl, "Anzahl Bilder: 0");
    }
}

// The folder as stored: with the user's separator at its end, with "/" (which
// Windows takes too), or without any. Each means that folder, and the paths
// made from it have one separator, the user's, at each place.
TEST_F(Catalogue, FolderWithEitherFinalSeparatorOrNoneIsScannedAsThatFolder)
{
    addPicture("a.jpg");
    addPicture("s/e.jpg");
    std::string withoutSeparator = picturePath();
    withoutSeparator.pop_back();
    for (const std::string& folder : {picturePath(), root_ + "/bilder/", withoutSeparator}) {
        SCOPED_TRACE(folder);
        writeIni("[benutzer]\r\nBilderverzeichnis=" + folder + "\r\n");
        start();
        EXPECT_EQ(catalogue(), native({picturePath() + "a.jpg", picturePath() + "s/e.jpg"}));
        EXPECT_EQ(captions(), native({"a.jpg", "s/e.jpg"}));
        EXPECT_EQ(engine->wallpaperPath(), picturePath() + "kelvanor.bmp");
        EXPECT_EQ(controls.bildPath, nativeSeparators(folder)) << "the folder edit shows the user's separator";
    }
}

#ifndef _WIN32 // links, /proc, XDG folders and other users are the POSIX side of the scan
TEST_F(Catalogue, EachFolderIsListedOnceHoweverManyLinksReachIt)
{
    namespace fs = std::filesystem;
    addPicture("a.jpg");
    addPicture("s/b.jpg");
    fs::create_directory_symlink(picturePath(), picturePath() + "s/zurueck");
    fs::create_directory_symlink(picturePath() + "s", picturePath() + "t");
    fs::create_symlink(picturePath() + "fehlt.jpg", picturePath() + "kaputt.jpg");
    // A chain outside the picture folder whose every level is reached by two
    // links: listed by path it would double at each level.
    for (int level = 1; level <= 3; ++level) {
        const std::string folder = root_ + "/kette" + std::to_string(level);
        writeFile(folder + "/k" + std::to_string(level) + ".jpg", "x");
        const std::string from = level == 1 ? picturePath() + "kette/" : root_ + "/kette" + std::to_string(level - 1) + "/";
        fs::create_directories(from);
        fs::create_directory_symlink(folder, from + "a");
        fs::create_directory_symlink(folder, from + "b");
    }
    start();
    // t is a second way into s: its folder is listed under the first name met.
    EXPECT_EQ(captions(), (Strings{"a.jpg", "kette/a/a/a/k3.jpg", "kette/a/a/k2.jpg", "kette/a/k1.jpg", "s/b.jpg"}));
    // The same again on a rebuild.
    engine->FillList();
    EXPECT_EQ(engine->FBildListe.count(), 5);
}
#endif

#ifndef _WIN32 // links, /proc, XDG folders and other users are the POSIX side of the scan
TEST_F(Catalogue, PseudoFileSystemsAreNotEntered)
{
    // /proc/self/fd links back to every folder the program holds open: here
    // one with a picture outside the picture folder.
    addPicture("a.jpg");
    writeFile(root_ + "/draussen/x.jpg", "x");
    const int held = ::open((root_ + "/draussen").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    std::filesystem::create_directory_symlink("/proc/self/fd", picturePath() + "fd");
    start();
    ::close(held);
    EXPECT_EQ(captions(), Strings{"a.jpg"});

    // A picture folder on one catalogues nothing.
    writeIni("[benutzer]\r\nBilderverzeichnis=" + picturePath() + "fd/\r\n");
    start();
    EXPECT_EQ(engine->FBildListe.count(), 0);
}
#endif

#ifndef _WIN32 // links, /proc, XDG folders and other users are the POSIX side of the scan
TEST_F(Catalogue, TheProgramsOwnWallpaperStoreIsLeftOut)
{
    // The usual case: the picture folder is the home folder, and the store lies below it.
    const std::string dataHome = picturePath() + ".local/share";
    const EnvironmentScope scope("XDG_DATA_HOME", dataHome.c_str());
    addPicture(".local/share/kelvanor/kelvanor-7.bmp");
    addPicture(".local/share/anderes/c.jpg");
    addPicture("a.jpg");
    std::filesystem::create_directory_symlink(dataHome + "/kelvanor", picturePath() + "tapeten");
    start();
    EXPECT_EQ(captions(), (Strings{".local/share/anderes/c.jpg", "a.jpg"}));
}
#endif

#ifndef _WIN32 // links, /proc, XDG folders and other users are the POSIX side of the scan
TEST_F(Catalogue, UnreadableSubfolderIsSkipped)
{
    namespace fs = std::filesystem;
    addPicture("a.jpg");
    addPicture("zu/b.jpg");
    fs::permissions(picturePath() + "zu", fs::perms::none);
    const auto skipped = [&] {
        start();
        return captions() == Strings{"a.jpg"};
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(skipped());
        return;
    }
    // Root reads every folder: the scan runs as the owner of the tree, who may not read zu.
    constexpr uid_t owner = 4711;
    for (const auto& entry : fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied))
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, owner), 0) << entry.path();
    ASSERT_EQ(::chown(root_.c_str(), owner, owner), 0);
    EXPECT_TRUE(asUser(owner, {owner}, skipped));
}
#endif

TEST_F(Catalogue, RebuildLeavesPositionAndClosesPreview)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        addPicture(name);
    start();
    engine->FPosition = 2;
    std::filesystem::remove(picturePath() + "c.jpg");
    const int closes = controls.previewCloses;
    engine->FillList();
    EXPECT_EQ(engine->FPosition, 2);
    EXPECT_EQ(controls.previewCloses, closes + 1);
}

TEST_F(Catalogue, StoredPositionSurvivesStartInsideTheCatalogue)
{
    for (int i = 0; i < 10; ++i)
        addPicture(std::to_string(i) + ".jpg");
    for (auto [stored, expected] : {std::pair{7, 7}, {10, 0}, {-3, 0}}) {
        writeIni("[benutzer]\r\nPosition=" + std::to_string(stored) + "\r\n");
        start();
        EXPECT_EQ(engine->FPosition, expected) << stored;
    }
}

} // namespace
} // namespace kelvanor::test
