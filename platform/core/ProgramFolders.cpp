/*
 * Finds the program's folder and the default picture folder as byte paths in the system's
 * encoding, each ending in "/". The program folder comes from the executable's path, else the
 * application's folder, else the working folder.
 */
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvanor {

namespace {

std::string withSlash(std::string folder)
{
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// File names stay bytes in the system's encoding.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

std::string programFolder()
{
    const std::string executable = programPath();
    const std::size_t slash = executable.rfind('/');
    if (slash != std::string::npos)
        return executable.substr(0, slash + 1);
    if (QCoreApplication::instance())
        return withSlash(localPath(QCoreApplication::applicationDirPath()));
    return withSlash(localPath(QDir::currentPath()));
}

std::string defaultPictureFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return withSlash(localPath(pictures));
    return withSlash(localPath(QDir::homePath()));
}

} // namespace kelvanor
