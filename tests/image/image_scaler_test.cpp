// The streaming scalers against the definition of their filters.

#include "ImageTestSupport.h"
#include "image/Scaler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvanor::test {
namespace {

struct Sizes {
    int srcWidth, srcHeight, width, height;
};

void PrintTo(const Sizes& s, std::ostream* os)
{
    *os << s.srcWidth << "x" << s.srcHeight << " -> " << s.width << "x" << s.height;
}

// Feeds src in the given order, batch rows at a time, as a reader would.
Bitmap24 scale(const Bitmap24& src, int width, int height, Stretch stretch, RowOrder order, int batch = 1)
{
    Bitmap24 target(width, height);
    const auto scaler = makeScaler({src.width(), src.height(), order}, target, width, height, stretch);
    std::vector<const std::uint8_t*> rows;
    for (int i = 0; i < src.height(); ++i)
        rows.push_back(src.row(order == RowOrder::TopDown ? i : src.height() - 1 - i));
    for (int first = 0; first < src.height(); first += batch)
        scaler->pushRows(rows.data() + first, std::min(batch, src.height() - first));
    return target;
}

bool samePixels(const Bitmap24& a, const Bitmap24& b)
{
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y)))
            return false;
    return true;
}

class ScalerSizes : public testing::TestWithParam<Sizes> {};

// Up, down, mixed, single pixels, whole and non-whole ratios, more taps than
// the unrolled cases.
INSTANTIATE_TEST_SUITE_P(Table, ScalerSizes,
                         testing::Values(Sizes{1, 1, 1, 1}, Sizes{1, 1, 7, 5}, Sizes{7, 5, 1, 1}, Sizes{8, 6, 4, 3},
                                         Sizes{4, 3, 8, 6}, Sizes{5, 3, 3, 5}, Sizes{10, 10, 3, 7},
                                         Sizes{3, 7, 10, 10}, Sizes{13, 11, 5, 4}, Sizes{97, 61, 40, 23},
                                         Sizes{40, 23, 97, 61}, Sizes{2, 300, 3, 7}, Sizes{100, 3, 9, 11},
                                         Sizes{61, 97, 61, 40}));

// The same pixels whatever the row order and however many rows come at once.
TEST_P(ScalerSizes, HalftoneIsTheAreaAverageInAnyRowOrderAndBatch)
{
    const Sizes s = GetParam();
    const Bitmap24 src = randomBitmap(s.srcWidth, s.srcHeight, unsigned(s.srcWidth * 7919 + s.srcHeight));
    const Bitmap24 topDown = scale(src, s.width, s.height, Stretch::Halftone, RowOrder::TopDown);
    EXPECT_LE(largestDifference(topDown, areaAverage(src, s.width, s.height)), 0.5 + 1e-3);
    for (const int batch : {1, 3, 16, 1000})
        for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp})
            EXPECT_TRUE(samePixels(topDown, scale(src, s.width, s.height, Stretch::Halftone, order, batch)))
                << "batch " << batch << (order == RowOrder::TopDown ? ", top-down" : ", bottom-up");
}

// Two bands scaled apart, each from the source rows under it, give the rows
// of the whole, wherever the bands meet.
TEST_P(ScalerSizes, HalftoneBandsGiveTheRowsOfTheWhole)
{
    const Sizes s = GetParam();
    const Bitmap24 src = randomBitmap(s.srcWidth, s.srcHeight, unsigned(s.srcWidth * 31 + s.srcHeight));
    const Bitmap24 whole = scale(src, s.width, s.height, Stretch::Halftone, RowOrder::TopDown);
    for (int split = 1; split < s.height; ++split) {
        Bitmap24 banded(s.width, s.height);
        for (const auto& [first, end] : {std::pair{0, split}, {split, s.height}}) {
            const auto scaler = makeBandScaler({src.width(), src.height(), RowOrder::TopDown}, banded, s.width,
                                               s.height, first, end);
            const auto [firstSource, endSource] = sourceRowsUnder(src.height(), s.height, first, end);
            for (int y = firstSource; y < endSource; ++y)
                scaler->pushRow(src.row(y));
        }
        EXPECT_TRUE(samePixels(whole, banded)) << "bands meet at target row " << split;
    }
}

TEST_P(ScalerSizes, PlainTakesThePixelUnderEachCentre)
{
    const Sizes s = GetParam();
    const Bitmap24 src = randomBitmap(s.srcWidth, s.srcHeight, 42);
    Bitmap24 expected(s.width, s.height);
    for (int y = 0; y < s.height; ++y) {
        const int v = int(std::floor((y + 0.5) * s.srcHeight / s.height));
        for (int x = 0; x < s.width; ++x) {
            const int u = int(std::floor((x + 0.5) * s.srcWidth / s.width));
            std::copy_n(src.row(v) + u * 3, 3, expected.row(y) + x * 3);
        }
    }
    EXPECT_TRUE(samePixels(scale(src, s.width, s.height, Stretch::Plain, RowOrder::TopDown), expected));
    EXPECT_TRUE(samePixels(scale(src, s.width, s.height, Stretch::Plain, RowOrder::BottomUp, 7), expected));
}

// A plain colour must come out exactly, whatever the ratio: the float weights
// must neither lose nor gain a step, at the extremes included.
TEST(Scaler, PlainColoursStayExact)
{
    for (const std::uint8_t value : {0, 1, 127, 128, 254, 255}) {
        for (const Sizes& s : {Sizes{1000, 1, 7, 3}, Sizes{3, 1000, 11, 13}, Sizes{6028, 17, 1920, 5},
                               Sizes{7, 9, 1920, 1080}}) {
            const Bitmap24 src = solidBitmap(s.srcWidth, s.srcHeight, value, 255 - value, value);
            const Bitmap24 out = scale(src, s.width, s.height, Stretch::Halftone, RowOrder::TopDown);
            EXPECT_TRUE(samePixels(out, solidBitmap(s.width, s.height, value, 255 - value, value)))
                << int(value) << " at " << testing::PrintToString(s);
        }
    }
}

} // namespace
} // namespace kelvanor::test
