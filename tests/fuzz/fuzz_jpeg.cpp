// libFuzzer target: the JPEG header check and decoder, through JpegPicture,
// rendered for a change and decoded at a reduced scale for the preview.

#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kelvanor::fuzz::renderPicture(data, size, "in.jpg");
}
