// Fill and fit: where the picture goes on the target, for wider and taller
// pictures and the half-width target of dual-monitor mode, and what a render
// of a JPEG and a BMP then holds.

#include "ImageTestSupport.h"
#include "image/BmpWriter.h"
#include "image/Placement.h"
#include "image/Render.h"

#include <gtest/gtest.h>

namespace kelvanor::test {
namespace {

struct PlacementCase {
    const char* name;
    int pictureWidth, pictureHeight, targetWidth, targetHeight;
    PictureFit fit;
    Placement expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placing : public testing::TestWithParam<PlacementCase> {};

INSTANTIATE_TEST_SUITE_P(
    Table, Placing,
    testing::Values(
        PlacementCase{"stretch", 4000, 3000, 1920, 1080, PictureFit::Stretch, {{0, 0, 4000, 3000}, {0, 0, 1920, 1080}}},
        // 4:3 on 16:9: fill cuts rows at top and bottom, fit leaves columns black.
        PlacementCase{"fill taller", 4000, 3000, 1920, 1080, PictureFit::Fill, {{0, 375, 4000, 2250}, {0, 0, 1920, 1080}}},
        PlacementCase{"fit taller", 4000, 3000, 1920, 1080, PictureFit::Fit, {{0, 0, 4000, 3000}, {240, 0, 1440, 1080}}},
        // 21:9 on 16:9: the other way round.
        PlacementCase{"fill wider", 2520, 1080, 1920, 1080, PictureFit::Fill, {{300, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
        PlacementCase{"fit wider", 2520, 1080, 1920, 1080, PictureFit::Fit, {{0, 0, 2520, 1080}, {0, 128, 1920, 823}}},
        // Dual-monitor mode: half of a 1920 x 1080 screen.
        PlacementCase{"fill half width", 1920, 1080, 960, 1080, PictureFit::Fill, {{480, 0, 960, 1080}, {0, 0, 960, 1080}}},
        PlacementCase{"fit half width", 1920, 1080, 960, 1080, PictureFit::Fit, {{0, 0, 1920, 1080}, {0, 270, 960, 540}}},
        PlacementCase{"same proportions", 3840, 2160, 1920, 1080, PictureFit::Fit, {{0, 0, 3840, 2160}, {0, 0, 1920, 1080}}},
        // A sliver never shrinks to nothing.
        PlacementCase{"fit sliver", 10000, 1, 100, 100, PictureFit::Fit, {{0, 0, 10000, 1}, {0, 49, 100, 1}}},
        PlacementCase{"fill sliver", 1, 10000, 100, 100, PictureFit::Fill, {{0, 4999, 1, 1}, {0, 0, 100, 100}}}));

TEST_P(Placing, KeepsProportionsAndCentres)
{
    const PlacementCase c = GetParam();
    EXPECT_EQ(placePicture(c.pictureWidth, c.pictureHeight, c.targetWidth, c.targetHeight, c.fit), c.expected);
}

TEST(PictureFit, UnknownValuesStretch)
{
    EXPECT_EQ(pictureFit(0), PictureFit::Stretch);
    EXPECT_EQ(pictureFit(1), PictureFit::Fill);
    EXPECT_EQ(pictureFit(2), PictureFit::Fit);
    for (const long long value : {-1LL, 3LL, 1LL << 40})
        EXPECT_EQ(pictureFit(value), PictureFit::Stretch) << value;
}

// A 2:1 picture of a dark left and a light right half, on a square target.
// Fit: black bands above and below, the halves kept. Fill: only the middle
// half of the picture, so its middle column is the seam.
TEST(PlacedRender, JpegAndBmpFillAndFit)
{
    TempFolder dir;
    Bitmap24 halves(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            std::fill_n(halves.row(y) + x * 3, 3, x < 32 ? 60 : 200);
    const std::string jpeg = dir.path("Bild.jpg");
    const std::string bmp = dir.path("Bild.bmp");
    writeJpeg(jpeg, halves, JpegKind::Baseline, 100);
    writeBmp(bmp, halves);
    const std::string out = dir.path("out.bmp");
    for (const bool isJpeg : {true, false}) {
        SCOPED_TRACE(isJpeg ? "JPEG" : "BMP");
        const auto render = [&](PictureFit fit) {
            if (isJpeg)
                JpegPicture::read(jpeg)->renderTo(out, 16, 16, {}, Decoders::One, fit);
            else
                renderBmp(bmp, out, 16, 16, Stretch::Halftone, {}, fit);
            return readWrittenBmp(out);
        };
        const Bitmap24 fit = render(PictureFit::Fit);
        for (int y : {0, 3, 12, 15})
            EXPECT_EQ(fit.row(y)[8 * 3], 0) << "row " << y << " is a black band";
        EXPECT_NEAR(fit.row(6)[2 * 3], 60, 3);
        EXPECT_NEAR(fit.row(9)[13 * 3], 200, 3);
        const Bitmap24 fill = render(PictureFit::Fill);
        for (int y : {0, 15}) {
            EXPECT_NEAR(fill.row(y)[0], 60, 3);
            EXPECT_NEAR(fill.row(y)[7 * 3], 60, 3);
            EXPECT_NEAR(fill.row(y)[8 * 3], 200, 3);
            EXPECT_NEAR(fill.row(y)[15 * 3], 200, 3);
        }
    }
}

} // namespace
} // namespace kelvanor::test
