#pragma once
// The two stretch modes as streaming scalers: source rows go in one at a time,
// finished target rows come out into a RowSink as soon as they are complete,
// so neither the source nor a second full-size copy is ever held.

#include "Placement.h"
#include "Render.h"
#include "RowSink.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <stop_token>
#include <vector>

namespace kelvanor {

// The order in which a reader delivers source rows.
enum class RowOrder { TopDown, BottomUp };

// What a reader delivers: height rows of width pixels, 3 bytes each in BGR
// order, in the given order.
struct SourceRows {
    int width;
    int height;
    RowOrder order;
};

class RowScaler {
public:
    virtual ~RowScaler() = default;
    // The next count source rows, width * 3 bytes each. The rows need to stay
    // valid only during the call; several at once let the scaler sum them in
    // one pass.
    virtual void pushRows(const std::uint8_t* const* rows, int count) = 0;
    void pushRow(const std::uint8_t* pixels) { pushRows(&pixels, 1); }
};

// Halftone: each target pixel is the exact area average of the source pixels
// under it, partly covered pixels weighted by their coverage, rounded to nearest.
// Plain: each target pixel takes the source pixel under its centre.
// All sizes must be positive; the bounds of Render.h keep the sums in range.
// With a stop token that can be asked, the scaler throws RenderCancelled at
// the next rows after the stop was asked for.
std::unique_ptr<RowScaler> makeScaler(const SourceRows& source, RowSink& target, int targetWidth, int targetHeight,
                                      Stretch stretch, std::stop_token stop = {});

// The halftone scaler for the band of target rows [firstRow, endRow) alone,
// fed with the source rows under it (sourceRowsUnder, top-down). Its rows are
// byte for byte those of the whole scaler, so bands can be scaled apart.
std::unique_ptr<RowScaler> makeBandScaler(const SourceRows& source, RowSink& target, int targetWidth,
                                          int targetHeight, int firstRow, int endRow, std::stop_token stop = {});
// The source rows [first, end) that target rows [firstRow, endRow) cover.
std::pair<int, int> sourceRowsUnder(int sourceHeight, int targetHeight, int firstRow, int endRow);

// Rows of a part of the target (numbered within it) go into the whole
// target; the rest of it is black. The black rows on either side go out
// before the part's first row and after its last, in the order of its rows.
class PlacedSink : public RowSink {
public:
    PlacedSink(RowSink& whole, int width, int height, const PixelRect& part);
    void putRow(int y, const std::uint8_t* bgr) override;

private:
    void putBlackRows(int first, int end, bool topDown);

    RowSink& m_whole;
    int m_height;
    PixelRect m_part;
    std::vector<std::uint8_t> m_row;   // a whole row: black around the part
    std::vector<std::uint8_t> m_black; // a black row, when the part leaves rows free
    int m_received = 0;
    bool m_topDown = true;
};

// Feeds the scaler only the given part of the source (for a scaler of the
// part's size): rows outside it are passed over, each row begins at the
// part's first column. The first row fed is source row firstFed (counted in
// feeding order; a bottom-up source counts from the bottom). Returns the
// scaler itself when nothing is cut.
std::unique_ptr<RowScaler> feedPart(std::unique_ptr<RowScaler> scaler, const SourceRows& source,
                                    const PixelRect& part, int firstFed = 0);

} // namespace kelvanor
