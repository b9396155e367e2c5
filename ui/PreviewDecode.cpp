#include "PreviewDecode.h"

#include "image/Bitmap24.h"
#include "image/BmpReader.h"
#include "Error.h"
#include "PictureNames.h"
#include "image/Render.h"
#include "image/Scaler.h"

#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kelvanor {

namespace {

QImage toImage(const Bitmap24& bitmap)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.row(y), std::size_t(bitmap.width()) * 3);
    return image;
}

// Reads a BMP file scaled onto the area.
Bitmap24 readBmp(const std::string& path, QSize area, QSize* size)
{
    BmpReader reader(path);
    if (size)
        *size = QSize(reader.width(), reader.height());
    Bitmap24 bitmap(area.width(), area.height());
    const auto scaler = makeScaler({reader.width(), reader.height(), reader.rowOrder()}, bitmap, area.width(),
                                   area.height(), Stretch::Halftone);
    reader.readRows(*scaler);
    return bitmap;
}

// A JPEG goes through the wallpaper renderer into a BMP of the area's size,
// beside the program's other temporary files, and is read back from there.
Bitmap24 readJpeg(const std::string& path, QSize area, QSize* size)
{
    const std::unique_ptr<JpegPicture> jpeg = JpegPicture::open(path);
    if (!jpeg) {
        if (!QFileInfo::exists(QString::fromStdString(path)))
            throw fileOpenError(path);
        throw Error("Die Datei " + path + " ist kein lesbares JPEG-Bild.");
    }
    *size = QSize(jpeg->width(), jpeg->height());
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("kelvanor-preview-" + std::to_string(::getpid()) + ".bmp"))
            .string();
    struct Remove {
        const std::string& path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{scratch};
    jpeg->renderTo(scratch, area.width(), area.height());
    return readBmp(scratch, area, nullptr);
}

} // namespace

PreviewPicture decodePreview(const std::string& path, QSize area)
{
    QSize size;
    const Bitmap24 bitmap =
        lowerExtension(path) == ".bmp" ? readBmp(path, area, &size) : readJpeg(path, area, &size);
    return {toImage(bitmap), size};
}

} // namespace kelvanor
