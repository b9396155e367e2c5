/*
 * Writes a 24-bit BMP without holding the picture whole. The constructor checks the size, opens
 * the atomic output and writes the 54-byte header at once. putRow maps each row to its bottom-up
 * file row and copies it into a band of neighbouring file rows. Whenever a row falls outside the
 * band, the filled span goes to the file at its own offset and the band moves to the new row.
 * commit() writes the last band before the file is put in place, and writeBmp drives all of this
 * in top-down order.
 */
#include "BmpWriter.h"

#include "Bitmap24.h"
#include "Error.h"
#include "PictureSize.h"

#include <algorithm>
#include <array>

namespace kelvanor {
namespace {

// About 256 KiB of rows are gathered per write.
constexpr std::size_t kBandBytes = 256 * 1024;

void putLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = std::uint8_t(value >> (8 * i));
}

std::array<std::uint8_t, BmpFileWriter::kHeaderSize> bmpHeader(int width, int height, std::size_t stride)
{
    // The image size counts the row padding: width 5 gives 15 bytes rounded up to a stride of 16,
    // so height 10 gives 160 bytes and bfSize 214.
    const std::uint32_t imageSize = std::uint32_t(stride * std::size_t(height));
    std::array<std::uint8_t, BmpFileWriter::kHeaderSize> h{};
    h[0] = 'B';
    h[1] = 'M';
    putLittleEndian(&h[2], BmpFileWriter::kHeaderSize + imageSize, 4); // bfSize
    putLittleEndian(&h[10], BmpFileWriter::kHeaderSize, 4);            // bfOffBits
    putLittleEndian(&h[14], 40, 4);                                    // biSize
    putLittleEndian(&h[18], std::uint32_t(width), 4);
    putLittleEndian(&h[22], std::uint32_t(height), 4); // positive: bottom-up
    putLittleEndian(&h[26], 1, 2);                     // biPlanes
    putLittleEndian(&h[28], 24, 2);                    // biBitCount
    putLittleEndian(&h[30], 0, 4);                     // BI_RGB
    putLittleEndian(&h[34], imageSize, 4);
    putLittleEndian(&h[38], 2835, 4); // 72 dpi
    putLittleEndian(&h[42], 2835, 4);
    return h;
}

} // namespace

BmpFileWriter::BmpFileWriter(const std::string& path, int width, int height)
    : m_path(path), m_file((checkTargetSize(path, width, height), path)), // no temporary file for a wrong size
      m_width(width), m_height(height),
      m_stride(rowStride(width))
{
    // For width 1000 the stride is 3000, giving 262144 / 3000 = 87 rows. The clamp keeps at least
    // one row for very wide pictures and no more rows than the picture has.
    m_bandRows = int(std::clamp<std::size_t>(kBandBytes / m_stride, 1, std::size_t(height)));
    // Zero-filled because putRow copies only width * 3 bytes per row, so the padding bytes written
    // to the file stay 0.
    m_band.assign(m_stride * std::size_t(m_bandRows), 0);
    const auto header = bmpHeader(width, height, m_stride);
    m_file.writeAt(0, header.data(), header.size());
}

void BmpFileWriter::putRow(int y, const std::uint8_t* bgr)
{
    // The file is bottom-up, so picture row 0 lands in the last file row.
    const int fileRow = m_height - 1 - y;
    if (fileRow < m_bandStart || fileRow >= m_bandStart + m_bandRows) {
        flushBand();
        // Bands start at multiples of m_bandRows: with 87 rows, file row 200 opens the band
        // 174..260.
        m_bandStart = fileRow - fileRow % m_bandRows;
    }
    std::copy_n(bgr, std::size_t(m_width) * 3, m_band.data() + std::size_t(fileRow - m_bandStart) * m_stride);
    // Only the lowest and highest filled rows are kept, because flushBand writes the whole span
    // between them in one call.
    m_filledLow = m_filledLow < 0 ? fileRow : std::min(m_filledLow, fileRow);
    m_filledHigh = std::max(m_filledHigh, fileRow);
}

void BmpFileWriter::flushBand()
{
    if (m_filledLow < 0)
        return;
    const std::size_t rows = std::size_t(m_filledHigh - m_filledLow + 1);
    // File row r starts at 54 + r * stride.
    m_file.writeAt(kHeaderSize + std::int64_t(m_filledLow) * std::int64_t(m_stride),
                   m_band.data() + std::size_t(m_filledLow - m_bandStart) * m_stride, rows * m_stride);
    // Marking the band empty makes a second flush write nothing.
    m_filledLow = m_filledHigh = -1;
}

void BmpFileWriter::commit()
{
    // The band still holds the last rows given, and they reach the file only here.
    flushBand();
    m_file.commit();
}

void writeBmp(const std::string& path, const Bitmap24& bitmap)
{
    BmpFileWriter writer(path, bitmap.width(), bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y)
        writer.putRow(y, bitmap.row(y));
    writer.commit();
}

} // namespace kelvanor
