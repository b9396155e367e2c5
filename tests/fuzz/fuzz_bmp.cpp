// libFuzzer target: the BMP reader with both scalers, through renderBmp, and
// its reduced reading for the preview.

#include "FuzzFiles.h"
#include "image/Preview.h"
#include "image/Render.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvanor;
    // Skip headers that claim more than the fuzzer's bound (width and height of
    // BITMAPINFOHEADER, or of the OS/2 header).
    if (size >= 26) {
        std::int32_t width = 0, height = 0;
        std::uint16_t coreWidth = 0, coreHeight = 0;
        std::memcpy(&width, data + 18, 4);
        std::memcpy(&height, data + 22, 4);
        std::memcpy(&coreWidth, data + 18, 2);
        std::memcpy(&coreHeight, data + 20, 2);
        const long long pixels = std::llabs((long long)width * height);
        if (pixels > fuzz::kMaxFuzzPixels || (long long)coreWidth * coreHeight > fuzz::kMaxFuzzPixels)
            return 0;
    }
    const std::string in = fuzz::writeInput(data, size, "in.bmp");
    const std::string out = fuzz::folder() + "/out.bmp";
    int width = 0, height = 0;
    fuzz::targetSize(size, width, height);
    for (const Stretch stretch : {Stretch::Halftone, Stretch::Plain}) {
        try {
            renderBmp(in, out, width, height, stretch);
        } catch (const Error&) {
        }
    }
    try {
        loadBmpPreview(in, width, height);
    } catch (const Error&) {
    }
    return 0;
}
