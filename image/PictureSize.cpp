/*
 * Builds the German error messages for pictures that are unreadable, oversized or of an invalid
 * size, and checks sides against kMaxPictureSide and the area against kMaxPicturePixels.
 * checkTargetSize first rejects a side below 1 and then applies checkPictureSize's bounds.
 */
#include "PictureSize.h"

#include "PathText.h"
#include "Render.h"

namespace kelvanor {

Error pictureTooLargeError(const std::string& path, long long width, long long height)
{
    return Error("Das Bild " + shownPath(path) + " ist mit " + std::to_string(width) + " × " + std::to_string(height)
                 + " Bildpunkten zu groß");
}

Error damagedPictureError(const std::string& path)
{
    return Error("Das Bild " + path + " ist beschädigt oder lässt sich nicht lesen");
}

Error invalidSizeError(long long width, long long height)
{
    return Error("Die Bildgröße " + std::to_string(width) + " × " + std::to_string(height) + " ist ungültig");
}

void checkPictureSize(const std::string& path, long long width, long long height)
{
    // Both sides are tested first, so by short-circuit the product is computed only for sides
    // within kMaxPictureSide.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        throw pictureTooLargeError(path, width, height);
}

void checkTargetSize(const std::string& path, long long width, long long height)
{
    if (width < 1 || height < 1)
        throw invalidSizeError(width, height);
    checkPictureSize(path, width, height);
}

} // namespace kelvanor
