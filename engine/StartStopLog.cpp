// The per-user start-stop log: one tab-separated line per run.

#include "WallpaperEngine.h"

#include "Error.h"

#include <QFile>
#include <QSaveFile>

namespace kelvanor {

namespace {

QString fileName(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The whole file; empty when there is none. Throws when it exists but cannot be read.
QByteArray readLog(const std::string& path)
{
    QFile file(fileName(path));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw fileOpenError(path);
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fileOpenError(path);
    return content;
}

void writeLog(const std::string& path, const QByteArray& content)
{
    QSaveFile file(fileName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw fileCreateError(path);
}

} // namespace

QDateTime WallpaperEngine::nowInWholeSeconds() const
{
    const QDateTime now = services_.clock.now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void WallpaperEngine::WriteLog(bool endEntry)
{
    const std::string path = logPath();
    QByteArray buffer = readLog(path);

    if (!endEntry) {
        FStartZeit = nowInWholeSeconds();
        startEntry_ = formats_.formatDate(FStartZeit.date()) + '\t' + formats_.formatTime(FStartZeit.time());
        buffer.append(startEntry_.data(), static_cast<qsizetype>(startEntry_.size()));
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
        const QByteArray tail = QByteArray::fromStdString(startEntry_);
        if (!startEntry_.empty() && buffer.endsWith(tail))
            buffer.chop(tail.size());
        buffer.append(line.data(), static_cast<qsizetype>(line.size()));
        startEntry_.clear();
    }
    writeLog(path, buffer);
}

void WallpaperEngine::renameLog(const std::string& newEndung)
{
    // The new name takes the extension the way FEndung will hold it (lower
    // case), since Linux tells names apart by case. An existing file of that
    // name is never replaced.
    const std::string newPath = FAppPath + FUserName + "." + QString::fromStdString(newEndung).toLower().toStdString();
    QFile::rename(fileName(logPath()), fileName(newPath));
}

} // namespace kelvanor
