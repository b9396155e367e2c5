// Preview pictures: the reduced size, the pixels at that size, and errors.

#include "Error.h"
#include "ImageTestSupport.h"
#include "PathText.h"
#include "image/BmpWriter.h"
#include "image/Preview.h"

#include <gtest/gtest.h>

#include <jerror.h>

namespace kelvanor::test {
namespace {

struct SizeCase {
    const char* name;
    int width, height;
    int previewWidth, previewHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class PreviewSize : public testing::TestWithParam<SizeCase> {};

// With a minimum of 32 x 24 (the rule is the same at 320 x 240): the smallest
// scale in eighths that keeps both sides at the minimum, sides rounded up as
// libjpeg rounds them, and the same size for both kinds of file.
INSTANTIATE_TEST_SUITE_P(Table, PreviewSize,
                         testing::Values(SizeCase{"one eighth", 400, 300, 50, 38},
                                         SizeCase{"rounded up to the minimum", 249, 185, 32, 24},
                                         SizeCase{"one eighth a row short", 248, 184, 62, 46},
                                         SizeCase{"panorama at seven eighths", 800, 30, 700, 27},
                                         SizeCase{"narrower than the minimum", 30, 400, 30, 400},
                                         SizeCase{"smaller than the minimum", 20, 10, 20, 10}));

TEST_P(PreviewSize, IsTheSmallestScaleStillAsLargeAsTheMinimum)
{
    const SizeCase c = GetParam();
    TempFolder dir;
    const Bitmap24 picture = solidBitmap(c.width, c.height, 10, 120, 230);
    writeJpeg(dir.path("Bild.jpg"), picture, JpegKind::Baseline);
    writeBmp(dir.path("Bild.bmp"), picture);
    for (const PreviewPicture& preview :
         {loadPicturePreview(dir.path("Bild.jpg"), 32, 24), loadBmpPreview(dir.path("Bild.bmp"), 32, 24)}) {
        EXPECT_EQ(preview.width, c.width);
        EXPECT_EQ(preview.height, c.height);
        EXPECT_EQ(preview.bitmap.width(), c.previewWidth);
        EXPECT_EQ(preview.bitmap.height(), c.previewHeight);
    }
}

// The JPEG preview is libjpeg's own decode at that scale, for every kind of file.
TEST(JpegPreview, IsLibjpegsScaledDecode)
{
    for (const JpegKind kind : {JpegKind::Baseline, JpegKind::Progressive, JpegKind::Grey}) {
        TempFolder dir;
        writeJpeg(dir.path("Bild.jpg"), randomBitmap(203, 149, 4), kind, 90);
        const PreviewPicture preview = loadPicturePreview(dir.path("Bild.jpg"), 32, 24);
        const Bitmap24 expected = decodeJpeg(dir.path("Bild.jpg"), 2);
        ASSERT_EQ(preview.bitmap.width(), expected.width()) << int(kind);
        ASSERT_EQ(preview.bitmap.height(), expected.height()) << int(kind);
        for (int y = 0; y < expected.height(); ++y)
            ASSERT_TRUE(std::equal(expected.row(y), expected.row(y) + expected.width() * 3, preview.bitmap.row(y)))
                << "kind " << int(kind) << ", row " << y;
    }
}

// CMYK comes out in its real colours at a reduced scale too.
TEST(JpegPreview, CmykComesOutAsRgb)
{
    const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 200, 0}, {255, 128, 30}, {240, 240, 240}}; // BGR
    Bitmap24 blocks(256, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x)
            std::copy_n(colours[x / 64], 3, blocks.row(y) + x * 3);
    TempFolder dir;
    writeJpeg(dir.path("cmyk.jpg"), blocks, JpegKind::CmykAdobe, 100);
    const PreviewPicture preview = loadPicturePreview(dir.path("cmyk.jpg"), 64, 8);
    ASSERT_EQ(preview.bitmap.width(), 64);
    for (int block = 0; block < 4; ++block)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(preview.bitmap.row(4)[(16 * block + 8) * 3 + c], colours[block][c], 4) << "block " << block;
}

// The BMP preview is the area average of the picture at the reduced size.
TEST(BmpPreview, IsTheAreaAverageAtTheReducedSize)
{
    TempFolder dir;
    const Bitmap24 picture = randomBitmap(400, 300, 6);
    writeBmp(dir.path("Bild.bmp"), picture);
    const PreviewPicture preview = loadBmpPreview(dir.path("Bild.bmp"), 32, 24);
    ASSERT_EQ(preview.bitmap.width(), 50);
    ASSERT_EQ(preview.bitmap.height(), 38);
    EXPECT_LE(largestDifference(preview.bitmap, areaAverage(picture, 50, 38)), 0.5 + 1e-3);
}

// Every file that cannot be shown is an error with the platform's message, so
// the caller keeps the picture it has. (Damaged JPEG data: image_jpeg_test.)
TEST(Preview, FilesThatCannotBeShownAreErrors)
{
    TempFolder dir;
    writeBmp(dir.path("ganz.bmp"), randomBitmap(64, 48, 2));
    Bytes bmp = readBytes(dir.path("ganz.bmp"));
    writeBytes(dir.path("kurz.bmp"), Bytes(bmp.begin(), bmp.end() - 100));
    putLe(bmp, 18, 60000, 4);
    putLe(bmp, 22, 60000, 4);
    writeBytes(dir.path("riesig.bmp"), bmp);
    writeBytes(dir.path("text.jpg"), Bytes{'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd'});

    using Loader = PreviewPicture (*)(const std::string&, int, int);
    const std::tuple<const char*, Loader, std::string> cases[] = {
        {"fehlt.jpg", loadPicturePreview, "Datei " + shownPath(dir.path("fehlt.jpg")) + " kann nicht geöffnet werden"},
        {"text.jpg", loadPicturePreview, "JPEG-Fehlernr. " + std::to_string(JERR_NO_SOI)},
        {"fehlt.bmp", loadBmpPreview, "Datei " + shownPath(dir.path("fehlt.bmp")) + " kann nicht geöffnet werden"},
        {"kurz.bmp", loadBmpPreview, "Bitmap ist ungültig"},
        {"riesig.bmp", loadBmpPreview,
         "Das Bild " + shownPath(dir.path("riesig.bmp")) + " ist mit 60000 × 60000 Bildpunkten zu groß"},
    };
    for (const auto& [name, load, message] : cases) {
        try {
            load(dir.path(name), 320, 240);
            ADD_FAILURE() << name << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message) << name;
        }
    }
}

} // namespace
} // namespace kelvanor::test
