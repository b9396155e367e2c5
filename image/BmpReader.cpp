/*
 * Decodes a BMP file into BGR rows for a RowScaler. The constructor opens the file and parses
 * every header at once, checking size, depth and compression, and loading the channel masks or the
 * palette. It also fixes where the pixel data begins. readRows then seeks there and hands rows to
 * the scaler, either from uncompressed chunks or through the run-length decoder; rows of other
 * depths than 24 bits are converted through the palette or the masks. renderBmp joins a reader, a
 * placement and a BMP writer, and commits the output only after the reader has been closed.
 */
#include "BmpReader.h"

#include "BmpWriter.h"
#include "Error.h"
#include "PictureSize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <vector>

namespace kelvanor {
namespace {

constexpr int kFileHeaderSize = 14;
// Largest file header plus largest info header, up to 16 bytes of masks, and a full palette of
// 4-byte entries, so one read of this prefix covers everything readHeaders looks at.
constexpr std::size_t kHeaderPrefix = kFileHeaderSize + 124 + 16 + 256 * 4; // headers, masks, palette
constexpr std::size_t kChunkBytes = 256 * 1024;

enum : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// Reads a file forward in big chunks, one byte at a time for the run-length decoder.
class ByteStream {
public:
    explicit ByteStream(InputFile& file) : m_file(file), m_buffer(64 * 1024) {}

    // The next byte, or -1 at the end of the file.
    int next()
    {
        // Refills once the buffer is used up; a short read only lowers m_end.
        if (m_pos == m_end) {
            const std::int64_t got = m_file.read(m_buffer.data(), std::int64_t(m_buffer.size()));
            // A failed read and the end of the file both end the stream.
            if (got <= 0)
                return -1;
            m_pos = 0;
            m_end = std::size_t(got);
        }
        return m_buffer[m_pos++];
    }

    // The next byte; a stream that ends here is a damaged bitmap.
    std::uint8_t take()
    {
        const int byte = next();
        if (byte < 0)
            throw invalidBitmapError();
        return std::uint8_t(byte);
    }

private:
    InputFile& m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

} // namespace

BmpReader::BmpReader(const std::string& path)
    : m_path(path), m_file(path)
{
    if (!m_file.isOpen())
        throw fileOpenError(path);
    readHeaders();
}

void BmpReader::readHeaders()
{
    m_fileSize = m_file.size();
    // A file shorter than the prefix is read whole; it must at least hold the file header and the
    // 12-byte core header.
    std::vector<std::uint8_t> prefix(std::size_t(std::min<std::int64_t>(m_fileSize, std::int64_t(kHeaderPrefix))));
    if (prefix.size() < kFileHeaderSize + 12
        || m_file.read(prefix.data(), std::int64_t(prefix.size())) != std::int64_t(prefix.size())
        || prefix[0] != 'B' || prefix[1] != 'M')
        throw invalidBitmapError();

    const std::uint8_t* info = prefix.data() + kFileHeaderSize;
    const std::uint32_t infoSize = le32(info);
    long long width = 0, height = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t colorsUsed = 0;
    std::size_t entrySize = 4;
    // The palette follows the info header unless masks come first; with no data offset in the file
    // header, this offset also marks where the pixels begin.
    std::size_t paletteOffset = kFileHeaderSize + infoSize;
    if (infoSize == 12) { // OS/2 BITMAPCOREHEADER: 16-bit sizes, 3-byte palette entries
        width = le16(info + 4);
        height = le16(info + 6);
        m_bitCount = int(le16(info + 10));
        entrySize = 3;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
        if (prefix.size() < kFileHeaderSize + infoSize)
            throw invalidBitmapError();
        // Signed: a negative height marks rows stored top-down.
        width = std::int32_t(le32(info + 4));
        height = std::int32_t(le32(info + 8));
        m_bitCount = int(le16(info + 14));
        compression = le32(info + 16);
        colorsUsed = le32(info + 32);
        if (infoSize == 40 && compression == BiBitfields)
            paletteOffset += 12; // the masks follow the short header
        else if (infoSize == 40 && compression == BiAlphaBitfields)
            paletteOffset += 16;
    } else {
        throw invalidBitmapError();
    }

    m_topDown = height < 0;
    height = height < 0 ? -height : height;
    if (width < 1 || height < 1)
        throw invalidBitmapError();
    // Checked while still wide, before the sizes are narrowed to int.
    checkPictureSize(m_path, width, height);
    m_width = int(width);
    m_height = int(height);

    switch (compression) {
    case BiRgb:
        // Uncompressed 16- and 32-bit pixels go through masks too, with the format's defaults:
        // 0x7C00, 0x03E0, 0x001F for 5-5-5, and one byte each for 32 bits.
        if (m_bitCount == 16 || m_bitCount == 32) {
            const std::uint8_t defaults16[12] = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
            const std::uint8_t defaults32[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
            readMasks(m_bitCount == 16 ? defaults16 : defaults32);
        } else if (m_bitCount != 1 && m_bitCount != 4 && m_bitCount != 8 && m_bitCount != 24) {
            throw invalidBitmapError();
        }
        break;
    case BiRle8:
    case BiRle4:
        // Run-length data is only accepted bottom-up and at its own depth.
        if (m_bitCount != (compression == BiRle8 ? 8 : 4) || m_topDown)
            throw invalidBitmapError();
        m_compression = compression == BiRle8 ? Compression::Rle8 : Compression::Rle4;
        break;
    case BiBitfields:
    case BiAlphaBitfields:
        // The masks are read at offset 40 of the info header, which must be present in the prefix.
        if ((m_bitCount != 16 && m_bitCount != 32) || prefix.size() < kFileHeaderSize + 40 + 12)
            throw invalidBitmapError();
        readMasks(info + 40);
        break;
    default:
        throw invalidBitmapError();
    }

    if (m_bitCount <= 8) {
        const std::uint32_t full = 1u << m_bitCount;
        // A count of 0 means the full table: 8 bits gives 256 entries; larger counts are capped at
        // it.
        const std::uint32_t count = colorsUsed == 0 ? full : std::min(colorsUsed, full);
        if (paletteOffset > prefix.size())
            throw invalidBitmapError();
        readPalette(prefix.data() + paletteOffset, prefix.size() - paletteOffset, entrySize, count);
        paletteOffset += entrySize * count;
    }

    // The file header's data offset at byte 10; zero falls back to the end of the palette.
    const std::uint32_t dataOffset = le32(prefix.data() + 10);
    m_dataOffset = dataOffset == 0 ? std::int64_t(paletteOffset) : std::int64_t(dataOffset);
    if (m_dataOffset > m_fileSize)
        throw invalidBitmapError();
}

void BmpReader::readMasks(const std::uint8_t* at)
{
    // Mask bits already claimed, so that no two channels overlap.
    std::uint32_t seen = 0;
    const std::uint32_t allowed = m_bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int c = 0; c < 3; ++c) {
        // The file gives red, green, blue; they are kept reversed so that channel c is output byte
        // c of BGR.
        Channel& channel = m_channels[std::size_t(2 - c)]; // stored red, green, blue
        channel.mask = le32(at + 4 * c);
        if (channel.mask == 0)
            continue;
        channel.shift = std::countr_zero(channel.mask);
        const std::uint32_t bits = channel.mask >> channel.shift;
        channel.bits = std::popcount(channel.mask);
        // Shifted down, a mask must be one block of ones: 0x03E0 gives 0x1F and passes, 0x0500
        // gives 0b101 and fails. A 16-bit mask must also fit in 16 bits.
        if ((bits & (bits + 1)) != 0 || (channel.mask & ~allowed) != 0 || (channel.mask & seen) != 0)
            throw invalidBitmapError();
        seen |= channel.mask;
    }
    // From now on convertRow takes convertMasked.
    m_masked = true;
}

void BmpReader::readPalette(const std::uint8_t* at, std::size_t available, std::size_t entrySize,
                            std::uint32_t count)
{
    // All entries must lie inside the prefix read.
    if (entrySize * count > available)
        throw invalidBitmapError();
    for (std::uint32_t i = 0; i < count; ++i)
        std::copy_n(at + i * entrySize, 3, &m_palette[i * 3]); // RGBQUAD and RGBTRIPLE both start B, G, R
}

void BmpReader::readRows(RowScaler& scaler)
{
    if (!m_file.seek(m_dataOffset))
        throw invalidBitmapError();
    if (m_compression == Compression::None)
        readUncompressed(scaler);
    else
        readRunLength(scaler);
}

void BmpReader::readUncompressed(RowScaler& scaler)
{
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 72 bits, rounded up to 12 bytes.
    const std::size_t stride = ((std::size_t(m_width) * std::size_t(m_bitCount) + 31) / 32) * 4;
    // The whole pixel area is checked against the file size before anything is read.
    if (m_dataOffset + std::int64_t(stride) * m_height > m_fileSize)
        throw invalidBitmapError(); // the header claims more pixels than the file holds
    // At least one row per chunk, at most the whole picture: a stride of 12 bytes gives 21845
    // rows, cut down to the height.
    const int chunkRows = int(std::clamp<std::size_t>(kChunkBytes / stride, 1, std::size_t(m_height)));
    std::vector<std::uint8_t> chunk(stride * std::size_t(chunkRows));
    // Rows go to the scaler in batches; other depths than 24 bits are converted first.
    constexpr int kBatch = 16;
    const std::size_t rowBytes = std::size_t(m_width) * 3;
    std::vector<std::uint8_t> converted(m_bitCount == 24 ? 0 : rowBytes * kBatch);
    std::array<const std::uint8_t*, kBatch> batch{};
    for (int done = 0; done < m_height;) {
        const int rows = std::min(chunkRows, m_height - done);
        const std::int64_t bytes = std::int64_t(stride) * rows;
        if (m_file.read(chunk.data(), bytes) != bytes)
            throw invalidBitmapError();
        for (int first = 0; first < rows; first += kBatch) {
            const int count = std::min(kBatch, rows - first);
            for (int r = 0; r < count; ++r) {
                const std::uint8_t* row = chunk.data() + std::size_t(first + r) * stride;
                if (m_bitCount == 24) {
                    // 24-bit rows point into the chunk; they are pushed before the next chunk
                    // overwrites it.
                    batch[std::size_t(r)] = row;
                } else {
                    convertRow(row, converted.data() + std::size_t(r) * rowBytes);
                    batch[std::size_t(r)] = converted.data() + std::size_t(r) * rowBytes;
                }
            }
            // Rows go out in file order; renderBmp gave the scaler the reader's row order.
            scaler.pushRows(batch.data(), count);
        }
        done += rows;
    }
}

// Run-length rows are always bottom-up. Pixels that the data skips (delta
// moves, early line ends, an early end of the bitmap) take palette entry 0;
// runs beyond the right edge are cut off.
void BmpReader::readRunLength(RowScaler& scaler)
{
    const bool rle4 = m_compression == Compression::Rle4;
    ByteStream in(m_file);
    // Starting at 0, so skipped pixels take palette entry 0.
    std::vector<std::uint8_t> indices(std::size_t(m_width), 0);
    std::vector<std::uint8_t> converted(std::size_t(m_width) * 3);
    int x = 0;
    int rowsDone = 0;
    // Converts the row's indices through the palette, pushes it, and clears the indices for the
    // next row.
    auto finishRow = [&] {
        std::uint8_t* out = converted.data();
        for (std::uint8_t index : indices) {
            std::copy_n(&m_palette[std::size_t(index) * 3], 3, out);
            out += 3;
        }
        scaler.pushRow(converted.data());
        std::fill(indices.begin(), indices.end(), 0);
        x = 0;
        ++rowsDone;
    };
    // Past the right edge the index is dropped, but x still advances.
    auto put = [&](std::uint8_t index) {
        if (x < m_width)
            indices[std::size_t(x)] = index;
        ++x;
    };

    while (rowsDone < m_height) {
        // Each instruction is a count byte and a value byte.
        const std::uint8_t count = in.take();
        const std::uint8_t value = in.take();
        if (count > 0) { // a run of one index (RLE4: two alternating indices)
            for (int i = 0; i < count; ++i)
                put(rle4 ? std::uint8_t(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) { // end of line
            finishRow();
        } else if (value == 1) { // end of bitmap
            // The current row keeps what was put; every later row is all entry 0, and the outer
            // loop then ends.
            while (rowsDone < m_height)
                finishRow();
        } else if (value == 2) { // move right and up
            const int right = in.take();
            const int up = in.take();
            const int column = x + right;
            // Each row passed over is finished as it stands; the column carries over into the row
            // reached.
            for (int i = 0; i < up && rowsDone < m_height; ++i)
                finishRow();
            x = column;
        } else { // literal indices, padded to a 16-bit boundary
            // Literal count in indices; RLE4 packs two per byte: 5 indices take 3 bytes, and the
            // odd byte count needs one pad byte.
            const int bytes = rle4 ? (value + 1) / 2 : value;
            for (int i = 0; i < bytes; ++i) {
                const std::uint8_t byte = in.take();
                if (rle4) {
                    put(byte >> 4);
                    // The last byte of an odd RLE4 literal holds only one index.
                    if (2 * i + 1 < value)
                        put(byte & 0x0F);
                } else {
                    put(byte);
                }
            }
            if (bytes % 2 != 0)
                in.take();
        }
    }
}

void BmpReader::convertRow(const std::uint8_t* in, std::uint8_t* out) const
{
    if (m_masked) {
        convertMasked(in, out);
        return;
    }
    // Palette pixels are packed from the high bit: at 4 bits, x = 3 starts at bit 12, byte 1,
    // shifted by 8 − 4 − 4 = 0, so it is the low nibble.
    const int shift = 8 - m_bitCount;
    const unsigned mask = (1u << m_bitCount) - 1;
    for (int x = 0; x < m_width; ++x, out += 3) {
        const long long bit = (long long)x * m_bitCount;
        const unsigned index = (in[bit / 8] >> (shift - bit % 8)) & mask;
        std::copy_n(&m_palette[index * 3], 3, out);
    }
}

void BmpReader::convertMasked(const std::uint8_t* in, std::uint8_t* out) const
{
    const int bytes = m_bitCount / 8;
    for (int x = 0; x < m_width; ++x, in += bytes, out += 3) {
        // Each pixel is 2 or 4 bytes, little-endian.
        const std::uint32_t pixel = bytes == 2 ? le16(in) : le32(in);
        for (int c = 0; c < 3; ++c)
            out[c] = channelValue(m_channels[std::size_t(c)], pixel);
    }
}

// A channel of any width scaled to 8 bits, rounded.
std::uint8_t BmpReader::channelValue(const Channel& channel, std::uint32_t pixel) const
{
    if (channel.bits == 0)
        return 0;
    const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
    // Computed in 64 bits, so a 32-bit channel does not overflow the shift.
    const std::uint64_t top = (std::uint64_t(1) << channel.bits) - 1;
    // Rounded scaling: a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
    return std::uint8_t((value * 255 + top / 2) / top);
}

void renderBmp(const std::string& inPath, const std::string& outPath, int width, int height, Stretch stretch,
               std::stop_token stop, PictureFit fit)
{
    // Kept on the heap so that it can be destroyed before the commit.
    auto reader = std::make_unique<BmpReader>(inPath);
    BmpFileWriter writer(outPath, width, height);
    // Which part of the source is used and where it lands in the target, according to the fit.
    const Placement placement = placePicture(reader->width(), reader->height(), width, height, fit);
    PlacedSink placed(writer, width, height, placement.target);
    const PixelRect& part = placement.source;
    const SourceRows source{reader->width(), reader->height(), reader->rowOrder()};
    const auto scaler = feedPart(makeScaler({part.width, part.height, source.order}, placed, placement.target.width,
                                            placement.target.height, stretch, std::move(stop)),
                                 source, part);
    reader->readRows(*scaler);
    // Closed first: Windows cannot put the new file in place of one still open,
    // and the wallpaper may be rendered from itself.
    reader.reset();
    writer.commit();
}

} // namespace kelvanor
