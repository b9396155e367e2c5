/*
 * Picks the BMP loader or the general one by the file's kind, then copies the 24-bit pixels into a
 * QImage.
 */
#include "PreviewDecode.h"

#include "image/PictureKinds.h"
#include "image/Preview.h"

#include <cstring>

namespace kelvanor {

PreviewImage decodePreview(const std::string& path, QSize area)
{
    const PreviewPicture picture = pictureKind(path) == PictureKind::Bmp
                                       ? loadBmpPreview(path, area.width(), area.height())
                                       : loadPicturePreview(path, area.width(), area.height());
    const Bitmap24& bitmap = picture.bitmap;
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.row(y), std::size_t(bitmap.width()) * 3);
    return {image, QSize(picture.width, picture.height)};
}

} // namespace kelvanor
