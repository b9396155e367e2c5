#pragma once
// The body of the fuzz targets of the decoders beside BMP: the input, named
// with its kind's extension, is opened as a change opens it, rendered for a
// change and loaded for the preview.

#include "FuzzFiles.h"
#include "image/Preview.h"
#include "image/Render.h"

namespace kelvanor::fuzz {

inline int renderPicture(const std::uint8_t* data, std::size_t size, const char* name)
{
    const std::string in = writeInput(data, size, name);
    const auto picture = Picture::open(in);
    if (!picture || (long long)picture->width() * picture->height() > kMaxFuzzPixels)
        return 0;
    int width = 0, height = 0;
    targetSize(size, width, height);
    try {
        picture->renderTo(folder() + "/out.bmp", width, height);
    } catch (const Error&) {
    }
    try {
        loadPicturePreview(in, width, height);
    } catch (const Error&) {
    }
    return 0;
}

} // namespace kelvanor::fuzz
