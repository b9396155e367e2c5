/*
 * Reads the turn a photo's Exif block names and turns the rows of a target upright as they stream.
 * exifOrientation checks the Exif header, TiffReader fixes the byte order, and orientationValue
 * searches the first directory for the tag. OrientedSink passes rows on at once when there is no
 * 90° turn, mirroring them through m_row where needed. With such a turn, putRow gathers up to
 * kColumns consecutive stored rows, flushColumns writes them as columns into m_held, and finish
 * must follow the last row to flush the rest and hand every held row on.
 */
#include "Orientation.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kelvanor {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
// The TIFF field type of a 16-bit unsigned value.
constexpr std::uint16_t kShortType = 3;

// Reads the TIFF structure of an Exif block: every read is checked against
// its end, in 64 bits, so no offset or count can reach beyond it.
class TiffReader {
public:
    TiffReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool readByteOrder()
    {
        // Eight bytes are needed: byte order (2), the number 42 (2) and the first directory's
        // offset (4), which orientationValue reads at offset 4.
        if (m_size < 8)
            return false;
        if (m_data[0] == 'I' && m_data[1] == 'I')
            m_little = true;
        else if (m_data[0] == 'M' && m_data[1] == 'M')
            m_little = false;
        else
            return false;
        return number(2, 2) == 42;
    }

    // bytes (2 or 4) at offset; nullopt beyond the end.
    std::optional<std::uint32_t> number(std::uint64_t offset, int bytes) const
    {
        // The sum is taken in 64 bits, so an offset close to 2^32 plus a few bytes cannot wrap
        // around and pass the check.
        if (offset + std::uint64_t(bytes) > m_size)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // The bytes 0x12 0x34 give 0x3412 in little-endian order and 0x1234 in big-endian
            // order.
            const int shift = m_little ? 8 * i : 8 * (bytes - 1 - i);
            value |= std::uint32_t(m_data[offset + std::uint64_t(i)]) << shift;
        }
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_little = true;
};

std::optional<std::uint32_t> orientationValue(const TiffReader& tiff)
{
    // The offset is counted from the start of the TIFF header, which is where m_data begins.
    const auto directory = tiff.number(4, 4);
    const auto entries = directory ? tiff.number(*directory, 2) : std::nullopt;
    if (!entries)
        return std::nullopt;
    for (std::uint64_t i = 0; i < *entries; ++i) {
        // Each entry is 12 bytes long (tag 2, type 2, count 4, value 4) and follows the 2-byte
        // count; a directory at 8 puts entry 1 at 8 + 2 + 12 = 22.
        const std::uint64_t entry = std::uint64_t(*directory) + 2 + 12 * i;
        const auto tag = tiff.number(entry, 2);
        if (!tag)
            return std::nullopt; // the directory ends early
        if (*tag != kOrientationTag)
            continue;
        const auto type = tiff.number(entry + 2, 2);
        const auto count = tiff.number(entry + 4, 4);
        // A type or count beyond the end is nullopt, which compares unequal, so it ends the search
        // as a malformed tag would.
        if (type != kShortType || count != 1u)
            return std::nullopt;
        return tiff.number(entry + 8, 2); // a single short lies in the entry itself
    }
    return std::nullopt;
}

} // namespace

Orientation exifOrientation(const std::uint8_t* data, std::size_t size)
{
    static constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < sizeof kExifHeader || std::memcmp(data, kExifHeader, sizeof kExifHeader) != 0)
        return Orientation::AsStored;
    // All TIFF offsets are relative to the bytes after the six-byte header, so the reader starts
    // there.
    TiffReader tiff(data + sizeof kExifHeader, size - sizeof kExifHeader);
    const auto value = tiff.readByteOrder() ? orientationValue(tiff) : std::nullopt;
    // Zero and values above 8 count as AsStored; only 1 to 8 may be cast to the enum.
    if (!value || *value < 1 || *value > 8)
        return Orientation::AsStored;
    return Orientation(*value);
}

// This relies on the enum order: exactly values 5 to 8 turn by 90° or mirror along a diagonal.
bool swapsSides(Orientation orientation) { return orientation >= Orientation::Transposed; }

// An upright 1920 × 1080 target with TurnedRight has a stored frame of 1080 × 1920.
OrientedSink::OrientedSink(RowSink& upright, int width, int height, Orientation orientation)
    : m_upright(upright), m_width(width), m_height(height), m_orientation(orientation),
      m_storedWidth(swapsSides(orientation) ? height : width), m_storedHeight(swapsSides(orientation) ? width : height)
{
    if (swapsSides(orientation)) {
        m_held.reset(new std::uint8_t[std::size_t(width) * std::size_t(height) * 3]);
        // A stored row is m_height pixels long here, so the gathering buffer holds kColumns of
        // them.
        m_columns.resize(std::size_t(kColumns) * std::size_t(height) * 3);
    }
    else if (orientation == Orientation::Mirrored || orientation == Orientation::Turned180)
        m_row.resize(std::size_t(width) * 3);
}

void OrientedSink::putRow(int y, const std::uint8_t* bgr)
{
    if (m_held)
        return putColumn(y, bgr);
    // Turned180 and Flipped reverse the row order: stored row 0 becomes upright row m_height − 1.
    const bool flipped = m_orientation == Orientation::Turned180 || m_orientation == Orientation::Flipped;
    const int uprightY = flipped ? m_height - 1 - y : y;
    if (m_row.empty())
        return m_upright.putRow(uprightY, bgr);
    // The row is filled from its end, so stored pixel 0 lands at upright x = m_width − 1.
    std::uint8_t* out = m_row.data() + m_row.size();
    for (int x = 0; x < m_width; ++x, bgr += 3) {
        out -= 3;
        std::copy_n(bgr, 3, out);
    }
    m_upright.putRow(uprightY, m_row.data());
}

// Stored row y is upright column x, gathered with its neighbours.
void OrientedSink::putColumn(int y, const std::uint8_t* bgr)
{
    // Flushing when full or when a row arrives out of sequence keeps the gathered rows one
    // contiguous run starting at m_firstColumn.
    if (m_gathered == kColumns || (m_gathered > 0 && y != m_firstColumn + m_gathered))
        flushColumns();
    if (m_gathered == 0)
        m_firstColumn = y;
    const std::size_t bytes = std::size_t(m_height) * 3;
    std::copy_n(bgr, bytes, m_columns.data() + std::size_t(m_gathered) * bytes);
    ++m_gathered;
}

// The pixels of a stored row run down or up its upright column.
void OrientedSink::flushColumns()
{
    // TurnedRight and Transverse put stored row 0 in the rightmost column, and Transverse and
    // TurnedLeft put a row's first pixel at the bottom.
    const bool fromRight = m_orientation == Orientation::TurnedRight || m_orientation == Orientation::Transverse;
    const bool upwards = m_orientation == Orientation::Transverse || m_orientation == Orientation::TurnedLeft;
    const int count = m_gathered;
    // With m_width 1080 and 16 rows gathered from stored row 0, fromRight gives leftColumn 1064;
    // stored row 15 goes to column 1064 and row 0 to column 1079.
    const int leftColumn = fromRight ? m_width - m_firstColumn - count : m_firstColumn;
    const std::size_t bytes = std::size_t(m_height) * 3;
    for (int i = 0; i < m_height; ++i) {
        std::uint8_t* out = heldRow(upwards ? m_height - 1 - i : i) + std::size_t(leftColumn) * 3;
        const std::uint8_t* in = m_columns.data() + std::size_t(i) * 3;
        for (int c = 0; c < count; ++c)
            std::copy_n(in + std::size_t(fromRight ? count - 1 - c : c) * bytes, 3, out + std::size_t(c) * 3);
    }
    m_gathered = 0;
}

void OrientedSink::finish()
{
    if (!m_held)
        return;
    // The last run may hold fewer than kColumns rows.
    if (m_gathered > 0)
        flushColumns();
    for (int y = 0; y < m_height; ++y)
        m_upright.putRow(y, heldRow(y));
}

Bitmap24 turnedUpright(const Bitmap24& stored, Orientation orientation)
{
    const bool swaps = swapsSides(orientation);
    Bitmap24 upright(swaps ? stored.height() : stored.width(), swaps ? stored.width() : stored.height());
    OrientedSink sink(upright, upright.width(), upright.height(), orientation);
    for (int y = 0; y < stored.height(); ++y)
        sink.putRow(y, stored.row(y));
    sink.finish();
    return upright;
}

} // namespace kelvanor
