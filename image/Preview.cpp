/*
 * Loads pictures for the preview at the smallest eighth scale that still meets the minimum sides.
 * loadPicturePreview decodes at that scale in the stored frame and turns the result upright.
 * loadBmpPreview streams a BMP through a halftone scaler into a bitmap of the same scaled size.
 */
#include "Preview.h"

#include "BmpReader.h"
#include "Orientation.h"
#include "Render.h"
#include "Scaler.h"

namespace kelvanor {
namespace {

// A side at eighths / 8 of its size, rounded up as libjpeg rounds it.
long long scaledSide(int side, int eighths) { return (static_cast<long long>(side) * eighths + 7) / 8; }

} // namespace

int previewEighths(int width, int height, int minWidth, int minHeight)
{
    int eighths = 1;
    // For 2000 × 1500 with minima 320 × 240, one eighth gives 250 × 188, which is too small, and
    // two give 500 × 375, so the result is 2.
    while (eighths < 8 && (scaledSide(width, eighths) < minWidth || scaledSide(height, eighths) < minHeight))
        ++eighths;
    return eighths;
}

PreviewPicture loadPicturePreview(const std::string& path, int minWidth, int minHeight)
{
    const auto picture = Picture::read(path);
    const Orientation orientation = picture->orientation();
    // The bounds are upright; the decoder scales the picture as stored.
    const bool swaps = swapsSides(orientation);
    // The picture's sides are as stored, so the upright minima trade places when the turn swaps
    // sides.
    const int eighths = previewEighths(picture->width(), picture->height(), swaps ? minHeight : minWidth,
                                       swaps ? minWidth : minHeight);
    Bitmap24 upright = turnedUpright(picture->decodeScaled(eighths), orientation);
    // The reported real size is swapped as well, so the caller sees upright sides.
    return {std::move(upright), swaps ? picture->height() : picture->width(),
            swaps ? picture->width() : picture->height()};
}

PreviewPicture loadBmpPreview(const std::string& path, int minWidth, int minHeight)
{
    BmpReader reader(path);
    const int eighths = previewEighths(reader.width(), reader.height(), minWidth, minHeight);
    // The bitmap's sides use the same rounding as previewEighths, so they reach the minima
    // wherever any scale can.
    Bitmap24 bitmap(int(scaledSide(reader.width(), eighths)), int(scaledSide(reader.height(), eighths)));
    const auto scaler = makeScaler({reader.width(), reader.height(), reader.rowOrder()}, bitmap, bitmap.width(),
                                   bitmap.height(), Stretch::Halftone);
    reader.readRows(*scaler);
    return {std::move(bitmap), reader.width(), reader.height()};
}

} // namespace kelvanor
