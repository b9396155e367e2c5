#pragma once
// A second decoder can begin a single-scan JPEG at one of its restart markers
// instead of decoding everything above it. It reads the file's header segments
// with the frame height cut to the rows from there down, then the
// entropy-coded data after that marker. libjpeg wants a scan's markers to
// count RST0, RST1, ... from its start, so the later markers are renumbered on
// the way; the file itself is never changed and never held whole.

#include "Files.h"

#include <cstdint>

namespace kelvanor {

// What a single-scan file's frame says about where its markers fall.
struct ScanLayout {
    int height;          // picture rows
    int rowsPerMcuRow;   // picture rows in one row of MCUs
    int mcusPerRow;
    int restartInterval; // MCUs from one marker to the next; 0: no markers
};

// Where the lower band begins when its decoder starts at a marker: the
// decoder begins one row of MCUs above the first picture row its band needs,
// so that the chroma upsampling of that row sees the real rows above it.
struct RestartSplit {
    int split = 0;       // the first target row of the lower band; 0: no marker near enough the middle
    int mcuRow = 0;      // the row of MCUs the lower decoder begins at
    int markerIndex = 0; // the marker in front of that row, counted from 0
};

// The split that gives both decoders about half of the picture's rows, where
// a marker begins a row of MCUs close enough to the middle.
RestartSplit restartSplit(const ScanLayout& layout, int targetHeight);

class RestartStream {
public:
    // Finds the frame height, the start of the scan and the marker with the
    // given index in file; not open when the file is not laid out as expected
    // (its frame height not imageHeight, fewer markers). The stream's frame
    // height is imageHeight - firstRow.
    RestartStream(InputFile& file, int imageHeight, int markerIndex, int firstRow);

    bool isOpen() const { return m_dataStart > 0; }
    // Reads up to size bytes of the stream; 0 at its end, -1 on a read error.
    std::int64_t read(std::uint8_t* data, std::int64_t size);

private:
    bool locate(int imageHeight, int markerIndex);
    void renumberMarkers(std::uint8_t* data, std::int64_t size);

    InputFile& m_file;
    std::int64_t m_heightAt = -1;   // the two bytes of the frame height
    std::int64_t m_headerEnd = -1;  // the end of the scan header
    std::int64_t m_dataStart = -1;  // just behind the marker
    std::int64_t m_position = 0;    // in the stream, while in the header
    std::uint8_t m_height[2] = {};
    int m_shift = 0;                // subtracted from each marker's number
    bool m_afterFF = false;         // the last byte handed out was 0xFF
};

} // namespace kelvanor
