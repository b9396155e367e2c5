#pragma once
// A progressive colour JPEG is read whole as coefficients before its first
// row comes out, and that reading does not split by rows. Where no scan holds
// the luma together with chroma, it splits by components instead: one decoder
// reads the luma scans as a grey picture, a second one the chroma scans, each
// from a stream of the file that holds only its own components, and the
// samples are joined into colours afterwards.

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvanor {

class InputFile;
class MarkerReader;

enum class ComponentGroup { Luma, Chroma };

// True when the file, read from where it stands to its end marker, is a
// progressive Huffman-coded JPEG of three 8-bit components all sampled 1x1,
// whose every scan holds the luma alone or chroma alone, whose progression
// brings every coefficient to full precision, and which holds nothing unusual
// (no other frame, no stray bytes or markers, no early end). Each group then
// decodes on its own to exactly the samples of the whole file.
bool lumaScansApart(InputFile& file);

// The file as a JPEG stream of one group's components: the frame header lists
// only them, the other group's scans are left out, tables and restart
// intervals stay, other segments go.
class ComponentStream {
public:
    ComponentStream(InputFile& file, ComponentGroup group);
    ~ComponentStream();
    ComponentStream(const ComponentStream&) = delete;
    ComponentStream& operator=(const ComponentStream&) = delete;

    // As InputFile::read; 0 once the stream has ended.
    std::int64_t read(void* data, std::int64_t size);

private:
    bool produce();
    void appendSegment(int code);
    void appendFrame();

    std::vector<std::uint8_t> m_out;
    std::size_t m_taken = 0;
    std::vector<std::uint8_t> m_segment;
    std::unique_ptr<MarkerReader> m_reader;
    ComponentGroup m_group;
    int m_lumaId = -1;
    enum class State { Markers, KeptScan, SkippedScan, Ended } m_state = State::Markers;
};

// Rows of Y, Cb and Cr samples to BGR with libjpeg's own integer arithmetic.
void yccToBgr(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* bgr, int width);

} // namespace kelvanor
