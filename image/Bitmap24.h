#pragma once
// A 24-bit bitmap in memory: rows top-down, 3 bytes per pixel in BGR order,
// no padding.

#include "RowSink.h"

#include <cstdint>
#include <vector>

namespace kelvanor {

class Bitmap24 : public RowSink {
public:
    Bitmap24(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint8_t* row(int y) { return m_pixels.data() + rowOffset(y); }
    const std::uint8_t* row(int y) const { return m_pixels.data() + rowOffset(y); }

    void putRow(int y, const std::uint8_t* bgr) override;

private:
    std::size_t rowOffset(int y) const { return std::size_t(y) * std::size_t(m_width) * 3; }

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace kelvanor
