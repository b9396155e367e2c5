#include "RestartStream.h"

#include "Scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace kelvanor {
namespace {

// Beyond this share of the picture's rows for either decoder, skipping over
// the upper rows with a split of its own does as well.
constexpr double kMaxShare = 0.6;

bool isRestart(int code) { return code >= 0xD0 && code <= 0xD7; }

// The file byte by byte, through a buffer of its own.
class ByteReader {
public:
    explicit ByteReader(InputFile& file) : m_file(file), m_buffer(64 * 1024) {}

    // The next byte; -1 at the end of the file or on a read error.
    int next()
    {
        if (m_at == m_end && !fill())
            return -1;
        return m_buffer[m_at++];
    }

    std::int64_t position() const { return m_filePosition - std::int64_t(m_end - m_at); }

    bool seek(std::int64_t offset)
    {
        const std::int64_t bufferStart = m_filePosition - std::int64_t(m_end);
        if (offset >= bufferStart && offset <= m_filePosition) {
            m_at = std::size_t(offset - bufferStart);
            return true;
        }
        m_at = m_end = 0;
        m_filePosition = offset;
        return m_file.seek(offset);
    }

    // A marker's code, behind the 0xFF that begins it and any fill bytes; -1 if none is there.
    int marker()
    {
        if (next() != 0xFF)
            return -1;
        int code;
        do
            code = next();
        while (code == 0xFF);
        return code;
    }

    // Moves past the next marker in entropy-coded data (0xFF 0x00 stands for
    // a data byte) and gives its code; -1 at the end of the file.
    int nextMarkerInData()
    {
        for (;;) {
            while (!findByte(0xFF)) {
                m_at = m_end;
                if (!fill())
                    return -1;
            }
            int code;
            do
                code = next();
            while (code == 0xFF);
            if (code != 0)
                return code;
        }
    }

private:
    // Moves past the first byte of that value in the buffer.
    bool findByte(std::uint8_t value)
    {
        const auto* begin = m_buffer.data() + m_at;
        const auto* found = static_cast<const std::uint8_t*>(std::memchr(begin, value, m_end - m_at));
        if (!found)
            return false;
        m_at = std::size_t(found - m_buffer.data()) + 1;
        return true;
    }

    bool fill()
    {
        const std::int64_t got = m_file.read(m_buffer.data(), std::int64_t(m_buffer.size()));
        if (got <= 0)
            return false;
        m_at = 0;
        m_end = std::size_t(got);
        m_filePosition += got;
        return true;
    }

    InputFile& m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    std::int64_t m_filePosition = 0;
};

} // namespace

RestartSplit restartSplit(const ScanLayout& layout, int targetHeight)
{
    const auto [height, rowsPerMcuRow, mcusPerRow, interval] = layout;
    if (interval <= 0 || rowsPerMcuRow <= 0 || mcusPerRow <= 0 || targetHeight < 2)
        return {};
    // Markers begin a row of MCUs every step rows of them.
    const int step = interval / std::gcd(interval, mcusPerRow);
    const int mcuRows = (height + rowsPerMcuRow - 1) / rowsPerMcuRow;
    // Both decoders have about as many rows when the lower one begins one
    // row of MCUs above the middle.
    const double middle = (double(height) / rowsPerMcuRow - 1) / 2;
    const int mcuRow = std::max(1, int(std::lround(middle / step))) * step;
    if (mcuRow + 1 >= mcuRows)
        return {};
    const long long firstNeeded = (mcuRow + 1LL) * rowsPerMcuRow;
    const int split = int((firstNeeded * targetHeight + height - 1) / height);
    if (split >= targetHeight)
        return {};
    const double upperRows = sourceRowsUnder(height, targetHeight, 0, split).second;
    const double lowerRows = height - (long long)mcuRow * rowsPerMcuRow;
    if (std::max(upperRows, lowerRows) > kMaxShare * height)
        return {};
    return {split, mcuRow, int((long long)mcuRow * mcusPerRow / interval) - 1};
}

RestartStream::RestartStream(InputFile& file, int imageHeight, int markerIndex, int firstRow)
    : m_file(file), m_shift((markerIndex + 1) & 7)
{
    const int height = imageHeight - firstRow;
    m_height[0] = std::uint8_t(height >> 8);
    m_height[1] = std::uint8_t(height);
    if (firstRow <= 0 || height <= 0 || markerIndex < 0 || !locate(imageHeight, markerIndex))
        m_dataStart = -1;
}

// The header's segments up to the scan's, as libjpeg has read them already;
// anything unusual there leaves the stream closed.
bool RestartStream::locate(int imageHeight, int markerIndex)
{
    ByteReader in(m_file);
    if (in.next() != 0xFF || in.next() != 0xD8)
        return false;
    while (m_headerEnd < 0) {
        const int code = in.marker();
        const int high = in.next();
        const int low = in.next();
        if (code < 0 || low < 0 || (high << 8 | low) < 2)
            return false;
        const std::int64_t end = in.position() + (high << 8 | low) - 2;
        if (code == 0xC0 || code == 0xC1) { // a sequential Huffman-coded frame
            in.next(); // sample precision
            m_heightAt = in.position();
            const int frameHigh = in.next();
            const int frameLow = in.next();
            if (frameLow < 0 || (frameHigh << 8 | frameLow) != imageHeight)
                return false;
        } else if (code == 0xDA) {
            m_headerEnd = end;
        } else if ((code >= 0xC2 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)
                   || code == 0xD8 || code == 0xD9 || isRestart(code)) {
            return false; // another kind of frame, or no segment at all
        }
        if (!in.seek(end))
            return false;
    }
    if (m_heightAt < 0)
        return false;
    for (int count = 0; count <= markerIndex; ++count) {
        if (!isRestart(in.nextMarkerInData()))
            return false;
    }
    m_dataStart = in.position();
    return m_file.seek(0);
}

std::int64_t RestartStream::read(std::uint8_t* data, std::int64_t size)
{
    if (m_position < m_headerEnd) {
        const std::int64_t got = m_file.read(data, std::min(size, m_headerEnd - m_position));
        if (got <= 0)
            return got;
        for (int i = 0; i < 2; ++i) {
            const std::int64_t at = m_heightAt + i - m_position;
            if (at >= 0 && at < got)
                data[at] = m_height[i];
        }
        m_position += got;
        if (m_position == m_headerEnd && !m_file.seek(m_dataStart))
            return -1;
        return got;
    }
    const std::int64_t got = m_file.read(data, size);
    if (got > 0)
        renumberMarkers(data, got);
    return got;
}

// Marker n of the file becomes n - shift (modulo 8), so the first one behind
// the start is RST0. A 0xFF may end one read and its code begin the next.
void RestartStream::renumberMarkers(std::uint8_t* data, std::int64_t size)
{
    std::uint8_t* const end = data + size;
    for (std::uint8_t* at = data; at < end;) {
        if (m_afterFF) {
            if (isRestart(*at))
                *at = std::uint8_t(0xD0 + ((*at - 0xD0 - m_shift) & 7));
            m_afterFF = *at == 0xFF;
            ++at;
            continue;
        }
        auto* found = static_cast<std::uint8_t*>(std::memchr(at, 0xFF, std::size_t(end - at)));
        if (!found)
            return;
        m_afterFF = true;
        at = found + 1;
    }
}

} // namespace kelvanor
