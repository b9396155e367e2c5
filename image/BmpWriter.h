#pragma once
// Writes a standard Windows BMP (file header + BITMAPINFOHEADER, uncompressed,
// 24 bits, rows padded to 4 bytes, bottom-up) row by row, in whatever order the
// rows come, through a temporary file in the target's folder that commit()
// renames over the target. Without commit() the target stays as it was.

#include "Files.h"
#include "RowSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvanor {

class Bitmap24;

class BmpFileWriter : public RowSink {
public:
    // Throws checkTargetSize's errors, fileCreateError(path) when the file cannot be made.
    BmpFileWriter(const std::string& path, int width, int height);

    void putRow(int y, const std::uint8_t* bgr) override;
    // Throws fileCreateError(path).
    void commit();

    static constexpr int kHeaderSize = 54;
    static std::size_t rowStride(int width) { return (std::size_t(width) * 3 + 3) & ~std::size_t(3); }

private:
    void flushBand();

    std::string m_path;
    AtomicOutputFile m_file;
    int m_width;
    int m_height;
    std::size_t m_stride;
    // Rows are gathered in bands of neighbouring file rows and written in one go.
    int m_bandRows;
    int m_bandStart = 0;  // file row (0 = bottom) of the band's first slot
    int m_filledLow = -1; // filled file rows of the band, -1 while empty
    int m_filledHigh = -1;
    std::vector<std::uint8_t> m_band;
};

// Writes a whole bitmap as a BMP file.
void writeBmp(const std::string& path, const Bitmap24& bitmap);

} // namespace kelvanor
