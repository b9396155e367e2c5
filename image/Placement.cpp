/*
 * Computes which part of a picture is shown and where it lands on the target. Fill shrinks the
 * source rectangle on the axis where the picture's proportions overshoot the target and centres
 * it. Fit shrinks the target rectangle the same way and leaves equal margins. Stretch keeps both
 * whole.
 */
#include "Placement.h"

#include <algorithm>

namespace kelvanor {
namespace {

// a * b / c rounded to nearest, at least 1 and at most limit.
int scaledSide(long long a, long long b, long long c, int limit)
{
    // Adding c before halving rounds to nearest: 1000 · 1920 / 1080 ≈ 1777.8 becomes (3840000 +
    // 1080) / 2160 = 1778.
    return int(std::clamp((2 * a * b + c) / (2 * c), 1LL, (long long)limit));
}

// A side of length part centred within whole.
int centred(int whole, int part) { return (whole - part) / 2; }

} // namespace

PictureFit pictureFit(long long value)
{
    switch (value) {
    case 1: return PictureFit::Fill;
    case 2: return PictureFit::Fit;
    // Zero and every unknown value fall through to Stretch.
    default: return PictureFit::Stretch;
    }
}

Placement placePicture(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight, PictureFit fit)
{
    Placement p{{0, 0, pictureWidth, pictureHeight}, {0, 0, targetWidth, targetHeight}};
    // Compared across, so that no proportion is rounded.
    const bool wider = (long long)pictureWidth * targetHeight > (long long)pictureHeight * targetWidth;
    if (fit == PictureFit::Fill) {
        if (wider) {
            p.source.width = scaledSide(pictureHeight, targetWidth, targetHeight, pictureWidth);
            p.source.x = centred(pictureWidth, p.source.width);
        } else {
            p.source.height = scaledSide(pictureWidth, targetHeight, targetWidth, pictureHeight);
            p.source.y = centred(pictureHeight, p.source.height);
        }
    } else if (fit == PictureFit::Fit) {
        if (wider) {
            p.target.height = scaledSide(targetWidth, pictureHeight, pictureWidth, targetHeight);
            p.target.y = centred(targetHeight, p.target.height);
        } else {
            p.target.width = scaledSide(targetHeight, pictureWidth, pictureHeight, targetWidth);
            p.target.x = centred(targetWidth, p.target.width);
        }
    }
    return p;
}

} // namespace kelvanor
