// libFuzzer target: the PNG decoder on libpng, rendered for a change
// and loaded for the preview.

#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kelvanor::fuzz::renderPicture(data, size, "in.png");
}
