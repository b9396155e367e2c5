#pragma once
// The frame every decoder renders in: the BMP written whole or not at all,
// the picture turned upright as its orientation says and laid out by the fit.

#include "BmpWriter.h"
#include "Orientation.h"
#include "Placement.h"
#include "Scaler.h"

#include <string>

namespace kelvanor {

// render(sink, placement) scales the placement's part of the picture as
// stored (width x height) into sink, whose rows are numbered within the
// placement's target; what it returns is returned.
template <typename Render>
auto renderUpright(const std::string& outPath, int targetWidth, int targetHeight, int width, int height,
                   Orientation orientation, PictureFit fit, Render&& render)
{
    BmpFileWriter writer(outPath, targetWidth, targetHeight);
    OrientedSink upright(writer, targetWidth, targetHeight, orientation);
    // Laid out in the stored frame: turning keeps proportions and centring.
    const Placement placement = placePicture(width, height, upright.storedWidth(), upright.storedHeight(), fit);
    PlacedSink placed(upright, upright.storedWidth(), upright.storedHeight(), placement.target);
    const auto result = render(static_cast<RowSink&>(placed), placement);
    upright.finish();
    writer.commit();
    return result;
}

} // namespace kelvanor
