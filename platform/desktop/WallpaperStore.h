#pragma once
// The program's data folder of wallpaper files. Desktops that cache a picture by
// its path would keep showing the old one when the same file is rewritten, so
// every change hands the desktop a fresh name: a hard link (a copy across file
// systems) of the finished file. The current name and the previous one are kept;
// the current one is never deleted, as some desktops forget a wallpaper whose
// file vanished. The current one is also what a restart shows again.
// Two programs of the same user (two sessions sharing the home folder) take
// turns: from prepare() to commit() or discard() the store is locked.

#include "WholeFile.h"

#include <filesystem>
#include <optional>

namespace kelvanor {

class WallpaperStore {
public:
    explicit WallpaperStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Locks the store, removes what a crash left behind and gives the file a
    // fresh name in the folder. Throws kelvanor::Error, and then holds no lock.
    std::filesystem::path prepare(const std::filesystem::path& source);
    // The desktop took the prepared file: it becomes the current one, and all
    // but it and the one current before are removed. Unlocks the store.
    void commit(const std::filesystem::path& fresh);
    // The desktop refused the prepared file: it goes again (never the current
    // one). Unlocks the store.
    void discard(const std::filesystem::path& fresh);
    // The file the desktop shows since the last successful change, if any.
    std::optional<std::filesystem::path> current() const;

private:
    void lock();
    std::filesystem::path freshName(const std::filesystem::path& source);

    std::filesystem::path folder_;
    std::optional<FileLock> lock_;
};

} // namespace kelvanor
