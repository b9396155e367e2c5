#pragma once
// A camera stores a turned photo as it was taken and names the turn in its
// Exif block. The picture is turned upright after scaling, on the
// screen-sized target, so that decoding and scaling stream as for any other.

#include "Bitmap24.h"
#include "RowSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvanor {

// The values of the Exif orientation tag: where the stored first row and
// column belong in the upright picture.
enum class Orientation : std::uint8_t {
    AsStored = 1,
    Mirrored = 2,    // left and right swapped
    Turned180 = 3,
    Flipped = 4,     // top and bottom swapped
    Transposed = 5,  // mirrored along the main diagonal
    TurnedRight = 6, // shown turned by 90° clockwise
    Transverse = 7,  // mirrored along the other diagonal
    TurnedLeft = 8,  // shown turned by 90° counter-clockwise
};

// The orientation an APP1 segment's data (after its length) gives: AsStored
// unless it is an Exif block with a tag of 1 to 8 in its first directory.
// Reads only inside the given bytes, whatever the offsets in it claim.
Orientation exifOrientation(const std::uint8_t* data, std::size_t size);

// Width and height trade places in the upright picture.
bool swapsSides(Orientation orientation);

// Takes the rows of a target in the stored picture's frame (storedWidth() x
// storedHeight()) and hands the rows of the upright target (width x height)
// to the sink. Without a turn by 90° each row goes on at once; with one, a
// stored row is an upright column, so the upright target is held (it is
// screen-sized) and goes on in finish().
class OrientedSink : public RowSink {
public:
    OrientedSink(RowSink& upright, int width, int height, Orientation orientation);

    int storedWidth() const { return m_storedWidth; }
    int storedHeight() const { return m_storedHeight; }

    void putRow(int y, const std::uint8_t* bgr) override;
    // After the last row: hands a held upright target on.
    void finish();

private:
    void putColumn(int y, const std::uint8_t* bgr);
    void flushColumns();
    std::uint8_t* heldRow(int y) { return m_held.get() + std::size_t(y) * std::size_t(m_width) * 3; }

    RowSink& m_upright;
    int m_width;
    int m_height;
    Orientation m_orientation;
    int m_storedWidth;
    int m_storedHeight;
    // The upright target when turned by 90°, rows top-down. Left uninitialised:
    // its pages are first touched while the decoder still runs.
    std::unique_ptr<std::uint8_t[]> m_held;
    // Neighbouring stored rows gathered, so that each upright row gets a run
    // of pixels at once rather than one pixel per row in every page.
    static constexpr int kColumns = 16;
    std::vector<std::uint8_t> m_columns;
    int m_firstColumn = 0; // the stored row of the first gathered one
    int m_gathered = 0;
    std::vector<std::uint8_t> m_row; // a mirrored row
};

// A small bitmap turned upright, as the preview needs it.
Bitmap24 turnedUpright(const Bitmap24& stored, Orientation orientation);

} // namespace kelvanor
