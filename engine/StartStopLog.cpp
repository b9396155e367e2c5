// The per-user start-stop log: one tab-separated line per run.

#include "WallpaperEngine.h"

#include "Error.h"
#include "WholeFile.h"

#include <QFile>
#include <cerrno>

namespace kelvanor {

namespace {

// The whole file; empty when there is none. Throws when it exists but cannot be read.
std::string readLog(const std::string& path)
{
    std::string content;
    const int error = readWholeFile(path, content);
    if (error == ENOENT)
        return {};
    if (error != 0)
        throw fileOpenError(path);
    return content;
}

} // namespace

QDateTime WallpaperEngine::nowInWholeSeconds() const
{
    const QDateTime now = services_.clock.now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void WallpaperEngine::WriteLog(bool endEntry)
{
    const std::string path = writablePath(logName());
    // Another program of the same user (a second session) writes the same log;
    // one lock for the folder, so that no lock file stays behind per extension.
    const FileLock lock(folderLockPath(path));
    lock.require(path, fileCreateError(path));
    std::string buffer = readLog(path);

    if (!endEntry) {
        FStartZeit = nowInWholeSeconds();
        startEntry_ = formats_.formatDate(FStartZeit.date()) + '\t' + formats_.formatTime(FStartZeit.time());
        // A run that ended without its end entry (power loss, kill -9) left its
        // start entry without a line end: it stays, on a line of its own.
        if (!buffer.empty() && buffer.back() != '\n')
            buffer += "\r\n";
        buffer += startEntry_;
    } else {
        const QDateTime end = nowInWholeSeconds();
        // Without a start entry of this run (its writing failed) the run counts from now.
        const QDateTime start = FStartZeit.isValid() ? FStartZeit : end;
        const qint64 seconds = ((start.secsTo(end) % 86400) + 86400) % 86400;
        const std::string line = formats_.formatDate(start.date()) + '\t' + formats_.formatTime(start.time()) + '\t'
            + formats_.formatDate(end.date()) + '\t' + formats_.formatTime(end.time()) + '\t'
            + formats_.formatTime(QTime(0, 0).addSecs(static_cast<int>(seconds))) + "\r\n";
        // Replace this run's start entry only when it is still the file's tail,
        // so that a complete entry is never overwritten.
        if (!startEntry_.empty() && buffer.ends_with(startEntry_))
            buffer.resize(buffer.size() - startEntry_.size());
        buffer += line;
        startEntry_.clear();
    }
    if (!replaceWholeFile(path, buffer))
        throw fileCreateError(path);
}

void WallpaperEngine::renameLog(const std::string& newEndung)
{
    // QFile::rename never replaces an existing file of the new name.
    const std::string newPath = FAppPath + FUserName + "." + newEndung;
    QFile::rename(QFile::decodeName(QByteArray::fromStdString(logPath())),
                  QFile::decodeName(QByteArray::fromStdString(newPath)));
}

} // namespace kelvanor
