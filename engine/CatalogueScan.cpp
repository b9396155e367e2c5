// Building the picture catalogue from the picture folder.

#include "WallpaperEngine.h"

#include "DataFolder.h"
#include "PathText.h"
#include "image/PictureKinds.h"

#include <QString>
#include <algorithm>

namespace kelvanor {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive name order, so that the sequence follows the names the way a
// user reads them; the exact bytes decide between names that differ in case only.
bool nameLess(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = asciiLower(a[i]);
        const char y = asciiLower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// The program's own wallpaper is no picture of the user's: showing it would
// show the last wallpaper again, stretched from its own copy. File names on
// Windows match whatever their case.
bool isWallpaperFile(std::string_view name)
{
    const std::string_view own = WallpaperEngine::kWallpaperName;
#ifdef _WIN32
    return name.size() == own.size() &&
           std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) { return asciiLower(a) == b; });
#else
    return name == own;
#endif
}

} // namespace

std::string WallpaperEngine::pictureFolder() const
{
    // A folder typed without its final separator still means that folder.
    return withFinalSeparator(FBildPath);
}

void WallpaperEngine::FillList()
{
    services_.controls.closePreview();
    const std::string root = pictureFolder();
    FBildListe.beginRebuild(root.size());
    scanInclusive_ = services_.controls.isInclusiveChecked();
    scanVisited_.clear();
    // The program's own wallpaper copies are no pictures of the user's: the
    // store counts as listed already.
    if (const std::optional<FolderIdentity> store = folderIdentity(programDataFolder().string()))
        scanVisited_.insert(*store);
    ScanFolder(root);
    FBildListe.endRebuild();
    services_.controls.setAnzahlText(QStringLiteral("Anzahl Bilder: %1").arg(FBildListe.count()));
}

void WallpaperEngine::ScanFolder(const std::string& folder)
{
    DirectoryReader reader(folder);
    if (reader.isOpen() && mayScan(reader, nullptr))
        scanOpenFolder(reader, folder, 0);
}

bool WallpaperEngine::mayScan(const DirectoryReader& folder, const DirectoryReader* parent)
{
    // Every folder once, however many links reach it: so no path occurs twice,
    // and neither loops nor webs of links make the scan grow without end.
    if (!scanVisited_.insert(folder.identity()).second)
        return false;
    // The file system is asked only where the scan enters another one.
    if (parent && parent->identity().device == folder.identity().device)
        return true;
    return !folder.isOnPseudoFileSystem();
}

void WallpaperEngine::scanOpenFolder(DirectoryReader& reader, const std::string& folder, std::size_t depth)
{
    if (scanLevels_.size() <= depth)
        scanLevels_.resize(depth + 1);

    // Read the whole listing first: it is sorted, and sub-folders are entered
    // while their parent's listing is still needed.
    {
        ScanLevel& level = scanLevels_[depth];
        level.names.clear();
        level.starts.clear();
        level.kinds.clear();
        std::string_view name;
        EntryKind kind;
        while (reader.next(name, kind)) {
            if (kind == EntryKind::Other || (kind == EntryKind::Folder && !scanInclusive_))
                continue;
            if (kind == EntryKind::File && (!pictureKind(name) || (depth == 0 && isWallpaperFile(name))))
                continue;
            level.starts.push_back(static_cast<std::uint32_t>(level.names.size()));
            level.names.append(name);
            level.kinds.push_back(kind);
        }
        level.starts.push_back(static_cast<std::uint32_t>(level.names.size()));
        level.order.resize(level.kinds.size());
        for (std::uint32_t i = 0; i < level.order.size(); ++i)
            level.order[i] = i;
        auto nameOf = [&level](std::uint32_t i) {
            return std::string_view(level.names).substr(level.starts[i], level.starts[i + 1] - level.starts[i]);
        };
        std::sort(level.order.begin(), level.order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return nameLess(nameOf(a), nameOf(b)); });
    }

    for (std::size_t k = 0; k < scanLevels_[depth].order.size(); ++k) {
        // scanLevels_ may grow during recursion: look the level up afresh.
        const ScanLevel& level = scanLevels_[depth];
        const std::uint32_t i = level.order[k];
        const std::string_view name =
            std::string_view(level.names).substr(level.starts[i], level.starts[i + 1] - level.starts[i]);
        if (level.kinds[i] == EntryKind::File) {
            FBildListe.append(folder, name);
            continue;
        }
        DirectoryReader child(reader, name);
        if (!child.isOpen() || !mayScan(child, &reader))
            continue; // unreadable, listed already or a pseudo file system: adds nothing
        std::string childFolder;
        childFolder.reserve(folder.size() + name.size() + 1);
        childFolder.append(folder).append(name).push_back(kSeparator);
        scanOpenFolder(child, childFolder, depth + 1);
    }
}

} // namespace kelvanor
