#include "ComponentSplit.h"

#include "Files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kelvanor {
namespace {

constexpr int kSoi = 0xD8;
constexpr int kEoi = 0xD9;
constexpr int kSof2 = 0xC2; // progressive, Huffman coded
constexpr int kSos = 0xDA;
constexpr int kDqt = 0xDB;
constexpr int kDht = 0xC4;
constexpr int kDri = 0xDD;
constexpr int kCom = 0xFE;

bool isApp(int code) { return code >= 0xE0 && code <= 0xEF; }
bool isRestart(int code) { return code >= 0xD0 && code <= 0xD7; }

// The component ids of a frame of three 8-bit components all sampled 1x1,
// luma first; false for any other frame.
bool readFrame(const std::vector<std::uint8_t>& frame, std::array<int, 3>& ids)
{
    if (frame.size() != 8 + 3 * 3 || frame[2] != 8 || frame[7] != 3)
        return false;
    for (std::size_t c = 0; c < 3; ++c) {
        ids[c] = frame[8 + 3 * c];
        if (frame[9 + 3 * c] != 0x11 || std::count(ids.begin(), ids.begin() + std::ptrdiff_t(c), ids[c]) > 0)
            return false;
    }
    return true;
}

// How far the scans so far have brought each coefficient of each component,
// counted as libjpeg counts it: how many low bits are still missing, -1 while
// nothing is known.
class Progression {
public:
    Progression()
    {
        for (auto& bits : m_bits)
            bits.fill(-1);
    }

    // Adds a scan by its header segment. False where libjpeg would refuse it
    // or warn about it, and where it holds the luma together with chroma.
    bool add(const std::vector<std::uint8_t>& scan, const std::array<int, 3>& ids)
    {
        const std::size_t count = scan.size() > 2 ? scan[2] : 0;
        if (count < 1 || count > 3 || scan.size() != 6 + 2 * count)
            return false;
        const int ss = scan[3 + 2 * count];
        const int se = scan[4 + 2 * count];
        const int ah = scan[5 + 2 * count] >> 4;
        const int al = scan[5 + 2 * count] & 15;
        const bool dc = ss == 0;
        if ((dc ? se != 0 : ss > se || se > 63 || count != 1) || (ah != 0 && al != ah - 1) || al > 13)
            return false;
        std::array<bool, 3> seen{};
        bool luma = false;
        for (std::size_t i = 0; i < count; ++i) {
            const auto c = std::size_t(std::find(ids.begin(), ids.end(), scan[3 + 2 * i]) - ids.begin());
            if (c == ids.size() || seen[c] || (i > 0 && luma != (c == 0)))
                return false;
            seen[c] = true;
            luma = c == 0;
            std::array<int, 64>& bits = m_bits[c];
            if (!dc && bits[0] < 0)
                return false; // AC before DC
            for (int k = ss; k <= se; ++k) {
                if (ah != std::max(bits[std::size_t(k)], 0))
                    return false;
                bits[std::size_t(k)] = al;
            }
        }
        return true;
    }

    // Every coefficient known to its last bit: block smoothing, which guesses
    // missing ones from the neighbours, then stays off.
    bool complete() const
    {
        return std::all_of(m_bits.begin(), m_bits.end(),
                           [](const std::array<int, 64>& bits) { return bits == std::array<int, 64>{}; });
    }

private:
    std::array<std::array<int, 64>, 3> m_bits;
};

} // namespace

// Reads a JPEG file as markers, segments and entropy-coded data, with
// libjpeg's reading of fill bytes and stuffing.
class MarkerReader {
public:
    explicit MarkerReader(InputFile& file) : m_file(file), m_buffer(64 * 1024) {}

    // The code of the next marker; -1 at the end of the file and where bytes
    // stand that are no marker.
    int marker()
    {
        if (m_pending >= 0)
            return std::exchange(m_pending, -1);
        if (byte() != 0xFF)
            return -1;
        return markerCode();
    }

    // The segment of the marker just read, its length field included; false
    // when the file ends inside it.
    bool segment(std::vector<std::uint8_t>& bytes)
    {
        const int high = byte();
        const int low = byte();
        if (low < 0 || high < 0)
            return false;
        const std::size_t length = std::size_t(high << 8 | low);
        if (length < 2)
            return false;
        bytes.assign({std::uint8_t(high), std::uint8_t(low)});
        while (bytes.size() < length) {
            if (!fill())
                return false;
            const std::size_t take = std::min(length - bytes.size(), m_end - m_at);
            bytes.insert(bytes.end(), m_buffer.begin() + std::ptrdiff_t(m_at),
                         m_buffer.begin() + std::ptrdiff_t(m_at + take));
            m_at += take;
        }
        return true;
    }

    // The entropy-coded data behind a scan header, a piece at a time,
    // appended to out unless that is nullptr. False once it has ended: at the
    // marker behind it, which marker() gives next, or at the end of the file.
    bool data(std::vector<std::uint8_t>* out)
    {
        if (!fill())
            return false;
        const std::uint8_t* start = m_buffer.data() + m_at;
        const std::size_t available = m_end - m_at;
        const auto* mark = static_cast<const std::uint8_t*>(std::memchr(start, 0xFF, available));
        const std::size_t plain = mark ? std::size_t(mark - start) : available;
        if (out)
            out->insert(out->end(), start, start + plain);
        m_at += plain;
        if (!mark)
            return true;
        ++m_at;
        const int code = markerCode();
        if (code == 0 || isRestart(code)) {
            if (out)
                out->insert(out->end(), {0xFF, std::uint8_t(code)});
            return true;
        }
        m_pending = code;
        return false;
    }

private:
    bool fill()
    {
        if (m_at < m_end)
            return true;
        const std::int64_t got = m_file.read(m_buffer.data(), std::int64_t(m_buffer.size()));
        m_at = 0;
        m_end = got > 0 ? std::size_t(got) : 0;
        return m_end > 0;
    }

    int byte() { return fill() ? m_buffer[m_at++] : -1; }

    // The code behind an 0xFF, fill bytes skipped; 0 for a stuffed 0xFF.
    int markerCode()
    {
        int code = byte();
        while (code == 0xFF)
            code = byte();
        return code;
    }

    InputFile& m_file;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    int m_pending = -1;
};

bool lumaScansApart(InputFile& file)
{
    MarkerReader reader(file);
    if (reader.marker() != kSoi)
        return false;
    std::vector<std::uint8_t> segment;
    std::array<int, 3> ids{};
    bool framed = false;
    Progression progression;
    for (;;) {
        const int code = reader.marker();
        if (code == kEoi)
            return framed && progression.complete();
        const bool known = code == kSof2 || code == kSos || code == kDqt || code == kDht || code == kDri
                           || code == kCom || isApp(code);
        if (!known || !reader.segment(segment))
            return false;
        if (code == kSof2) {
            if (framed || !readFrame(segment, ids))
                return false;
            framed = true;
        } else if (code == kSos) {
            if (!framed || !progression.add(segment, ids))
                return false;
            while (reader.data(nullptr)) {
            }
        }
    }
}

ComponentStream::ComponentStream(InputFile& file, ComponentGroup group)
    : m_reader(std::make_unique<MarkerReader>(file)), m_group(group)
{
}

ComponentStream::~ComponentStream() = default;

std::int64_t ComponentStream::read(void* data, std::int64_t size)
{
    while (m_taken == m_out.size()) {
        m_out.clear();
        m_taken = 0;
        if (!produce())
            return 0;
    }
    const std::size_t count = std::min(std::size_t(size), m_out.size() - m_taken);
    std::memcpy(data, m_out.data() + m_taken, count);
    m_taken += count;
    return std::int64_t(count);
}

// Appends the next piece of the stream to m_out (perhaps nothing); false at its end.
bool ComponentStream::produce()
{
    if (m_state == State::Ended)
        return false;
    if (m_state != State::Markers) {
        if (!m_reader->data(m_state == State::KeptScan ? &m_out : nullptr))
            m_state = State::Markers;
        return true;
    }
    const int code = m_reader->marker();
    if (code == kSoi || code == kEoi) {
        m_out.insert(m_out.end(), {0xFF, std::uint8_t(code)});
        if (code == kEoi)
            m_state = State::Ended;
        return true;
    }
    if (code < 0 || !m_reader->segment(m_segment)) {
        m_state = State::Ended;
        return false;
    }
    if (code == kSof2) {
        appendFrame();
    } else if (code == kSos) {
        const bool luma = m_segment.size() > 3 && m_segment[3] == m_lumaId;
        const bool kept = luma == (m_group == ComponentGroup::Luma);
        m_state = kept ? State::KeptScan : State::SkippedScan;
        if (kept)
            appendSegment(code);
    } else if (code == kDqt || code == kDht || code == kDri) {
        appendSegment(code);
    }
    return true;
}

void ComponentStream::appendSegment(int code)
{
    m_out.insert(m_out.end(), {0xFF, std::uint8_t(code)});
    m_out.insert(m_out.end(), m_segment.begin(), m_segment.end());
}

// The frame header with the group's components only: the luma, or the two
// after it.
void ComponentStream::appendFrame()
{
    if (m_segment.size() != 8 + 3 * 3) { // not a frame that splits: left to the decoder to refuse
        appendSegment(kSof2);
        return;
    }
    m_lumaId = m_segment[8];
    const bool luma = m_group == ComponentGroup::Luma;
    const std::size_t first = luma ? 0 : 1;
    const std::size_t count = luma ? 1 : 2;
    m_out.insert(m_out.end(), {0xFF, std::uint8_t(kSof2), 0, std::uint8_t(8 + 3 * count)});
    m_out.insert(m_out.end(), m_segment.begin() + 2, m_segment.begin() + 7); // precision, height, width
    m_out.push_back(std::uint8_t(count));
    const auto components = m_segment.begin() + 8 + std::ptrdiff_t(3 * first);
    m_out.insert(m_out.end(), components, components + std::ptrdiff_t(3 * count));
}

namespace {

// libjpeg's fixed-point factors and rounding.
constexpr int kScaleBits = 16;
constexpr std::int32_t kHalf = 1 << (kScaleBits - 1);

constexpr std::int32_t fixed(double x)
{
    return std::int32_t(x * (1 << kScaleBits) + 0.5);
}

std::uint8_t clamped(std::int32_t value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

} // namespace

// Planes first, a piece of the row at a time, so that the compiler can
// compute many pixels at once; then the planes are interleaved.
void yccToBgr(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* bgr, int width)
{
    constexpr int kPiece = 256;
    std::array<std::uint8_t, kPiece> blue, green, red;
    for (int start = 0; start < width; start += kPiece) {
        const int count = std::min(kPiece, width - start);
        for (int x = 0; x < count; ++x) {
            const std::int32_t luma = y[start + x];
            const std::int32_t b = cb[start + x] - 128;
            const std::int32_t r = cr[start + x] - 128;
            blue[std::size_t(x)] = clamped(luma + ((fixed(1.77200) * b + kHalf) >> kScaleBits));
            green[std::size_t(x)] =
                clamped(luma + ((-fixed(0.34414) * b + kHalf - fixed(0.71414) * r) >> kScaleBits));
            red[std::size_t(x)] = clamped(luma + ((fixed(1.40200) * r + kHalf) >> kScaleBits));
        }
        std::uint8_t* out = bgr + 3 * std::size_t(start);
        for (std::size_t x = 0; x < std::size_t(count); ++x, out += 3) {
            out[0] = blue[x];
            out[1] = green[x];
            out[2] = red[x];
        }
    }
}

} // namespace kelvanor
