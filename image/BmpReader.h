#pragma once
// Reads the BMP files that Windows itself opens: the old OS/2 header and
// BITMAPINFOHEADER up to V5; 1, 4, 8, 16, 24 and 32 bits per pixel; RLE8, RLE4
// and bit fields; bottom-up and top-down rows. Rows are streamed, converted to
// 24-bit BGR, into a scaler; the picture is never held whole.

#include "Files.h"
#include "Scaler.h"

#include <array>
#include <cstdint>
#include <string>

namespace kelvanor {

class BmpReader {
public:
    // Opens the file and reads its headers and palette. Throws fileOpenError(path),
    // invalidBitmapError(), pictureTooLargeError().
    explicit BmpReader(const std::string& path);

    int width() const { return m_width; }
    int height() const { return m_height; }
    RowOrder rowOrder() const { return m_topDown ? RowOrder::TopDown : RowOrder::BottomUp; }

    // Feeds all rows, in rowOrder(), to the scaler. Throws invalidBitmapError()
    // when the pixel data is short or damaged.
    void readRows(RowScaler& scaler);

private:
    enum class Compression { None, Rle8, Rle4 };

    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
    };

    void readHeaders();
    void readMasks(const std::uint8_t* at);
    void readPalette(const std::uint8_t* at, std::size_t available, std::size_t entrySize, std::uint32_t count);
    void readUncompressed(RowScaler& scaler);
    void readRunLength(RowScaler& scaler);
    void convertRow(const std::uint8_t* in, std::uint8_t* out) const;
    void convertMasked(const std::uint8_t* in, std::uint8_t* out) const;
    std::uint8_t channelValue(const Channel& channel, std::uint32_t pixel) const;

    std::string m_path;
    InputFile m_file;
    std::int64_t m_fileSize = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    int m_bitCount = 0;
    Compression m_compression = Compression::None;
    bool m_masked = false; // 16 and 32 bits: pixels are split by the channel masks
    std::array<Channel, 3> m_channels{}; // blue, green, red
    std::array<std::uint8_t, 256 * 3> m_palette{}; // BGR; unused entries stay black
    std::int64_t m_dataOffset = 0;
};

} // namespace kelvanor
