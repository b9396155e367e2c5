#pragma once
// How a picture is laid onto its target: stretched over all of it, filling
// it with the proportions kept (the overflow cut equally on both sides), or
// fitted into it whole and centred (the rest black).

#include <cstdint>

namespace kelvanor {

// The values of the settings key "Anpassung".
enum class PictureFit : std::uint8_t { Stretch = 0, Fill = 1, Fit = 2 };

// The fit a stored value names; anything unknown is Stretch.
PictureFit pictureFit(long long value);

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The part of the picture that is shown, and the part of the target it is
// scaled onto. Sides are whole pixels, at least 1, rounded to nearest.
struct Placement {
    PixelRect source;
    PixelRect target;
    bool operator==(const Placement&) const = default;
};

// All sizes positive.
Placement placePicture(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight, PictureFit fit);

} // namespace kelvanor
