#pragma once
// Where scaled rows go: an in-memory bitmap or a BMP file being written.

#include <cstdint>

namespace kelvanor {

class RowSink {
public:
    virtual ~RowSink() = default;
    // Row y (0 = top) of the target, width * 3 bytes in BGR order. Each row
    // arrives exactly once; rows arrive top-down or bottom-up, never mixed.
    virtual void putRow(int y, const std::uint8_t* bgr) = 0;
};

} // namespace kelvanor
