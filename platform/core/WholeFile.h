#pragma once
// Files written as a whole: the settings file, the start-stop log, the
// wallpaper file and the wallpaper store. Paths are byte strings, never recoded.

#include "Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvanor {

// Reads the whole file into bytes; returns 0, or the errno value of the failure.
int readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file by a complete new one, through a temporary file in the
// same folder. A symbolic link stays a link: its final target is replaced. A
// link that another user may have planted (his own, in a folder that others
// can write too) is not followed: the write is refused.
// A file the user may not write is refused. The new file keeps the old one's
// mode, group and owner; where the user cannot give it those (another user's
// file in a shared folder, which a sticky folder would not even let him
// replace) the bytes go into the file itself, so the caller must hold the
// file's lock. False when anything fails; the old file is then unchanged.
bool replaceWholeFile(const std::string& path, std::string_view bytes);

// Renames the file from over the file to, which it replaces when there is one
// (the system's own rename on Windows refuses that); false when it fails.
bool renameOver(const std::string& from, const std::string& to);

// Puts the whole file from at to, which it replaces: a hard link where the two
// share a file system, a copy otherwise, made under a temporary name beside
// to and renamed over it. False when anything fails; to is then unchanged.
bool placeWholeFile(const std::string& from, const std::string& to);

// The file at path is another user's in a sticky folder that is not ours
// either, so only he may replace it.
bool isAnotherUsersInStickyFolder(const std::string& path);

// The hidden lock file that guards the program's files in path's folder (the
// settings file and the log): one per folder, however many files it guards.
std::string folderLockPath(const std::string& path);

// An advisory lock on a lock file of its own, which stays: the files it guards
// are replaced by renames and cannot carry a lock themselves. It is taken on a
// descriptor open for writing, so only users who may write the folder's files
// can hold it; new lock files and files written anew get the folder's group
// and its write bit where the folder is shared by that group (setgid, or
// group-writable). Released when destroyed, or by the system when the program
// dies. Another user may hold
// the lock as long as he likes, so it is waited for at most maxWaitMilliseconds,
// and once the program is to end (endRequested, also during a wait) at most
// endWaitMilliseconds; a lock that was held past the wait is only tried, not
// waited for, until it was had again.
class FileLock {
public:
    static constexpr int maxWaitMilliseconds = 3000;
    static constexpr int endWaitMilliseconds = 200;

    enum Kind {
        Exclusive,       // creates the lock file when needed
        SharedIfPresent, // for readers: no lock file, no lock (nobody has written yet)
    };
    explicit FileLock(const std::string& lockPath, Kind kind = Exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    // Throws unless locked: fileLockedError(guarded) when another held the
    // lock past the wait, else otherwise.
    void require(const std::string& guarded, const Error& otherwise) const
    {
        if (heldByAnother_)
            throw fileLockedError(guarded);
        if (!locked())
            throw otherwise;
    }

private:
    int fd_ = -1;
    bool heldByAnother_ = false;
};

// A temporary file ".<name>.kelvanor-<pid>-<n>.tmp" beside its target <name>,
// locked by its maker for as long as it exists. A file of the user's named so
// whose writer no longer runs and that nobody holds (no lock, not open) is
// what a crash left behind, and each new one removes those first. Destroyed
// before replaceTarget(), it removes itself and the target stays as it was.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool writeAt(std::int64_t offset, const void* data, std::size_t size);
    bool sync();
    // Gives the file's name to a hard link of from instead; false where from
    // lies on another file system or that has no hard links.
    bool becomeLinkOf(const std::string& from);
    // Renames the file over the target.
    bool replaceTarget();

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

} // namespace kelvanor
