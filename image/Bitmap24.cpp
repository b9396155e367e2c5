/*
 * Allocates width × height × 3 bytes of pixels and copies each incoming BGR row into its place.
 */
#include "Bitmap24.h"

#include <algorithm>

namespace kelvanor {

Bitmap24::Bitmap24(int width, int height)
    : m_width(width), m_height(height), m_pixels(std::size_t(width) * std::size_t(height) * 3)
{
}

void Bitmap24::putRow(int y, const std::uint8_t* bgr)
{
    std::copy_n(bgr, std::size_t(m_width) * 3, row(y));
}

} // namespace kelvanor
