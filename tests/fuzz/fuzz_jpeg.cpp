// libFuzzer target: the JPEG header check and decoder, through JpegPicture,
// rendered for a change and decoded at a reduced scale for the preview.

#include "FuzzFiles.h"
#include "image/Preview.h"
#include "image/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kelvanor;
    const std::string in = fuzz::writeInput(data, size, "in.jpg");
    const auto picture = JpegPicture::open(in);
    if (!picture || (long long)picture->width() * picture->height() > fuzz::kMaxFuzzPixels)
        return 0;
    int width = 0, height = 0;
    fuzz::targetSize(size, width, height);
    try {
        picture->renderTo(fuzz::folder() + "/out.bmp", width, height);
    } catch (const Error&) {
    }
    try {
        loadPicturePreview(in, width, height);
    } catch (const Error&) {
    }
    return 0;
}
