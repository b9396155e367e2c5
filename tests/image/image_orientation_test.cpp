// Exif orientation: each of the eight turns and mirrors against the upright
// picture, in the render (one decoder and two) and in the preview; a damaged
// Exif block leaves the picture as stored and never fails it.

#include "ImageTestSupport.h"
#include "image/Orientation.h"
#include "image/Preview.h"
#include "image/Render.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kelvanor::test {
namespace {

// An Exif block (the APP1 data after its length) holding one directory
// entry: the orientation tag with the given type, count and value.
Bytes exifBlock(bool littleEndian, std::uint32_t value, std::uint16_t type = 3, std::uint32_t count = 1)
{
    Bytes block = {'E', 'x', 'i', 'f', 0, 0};
    const auto put = [&](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            block.push_back(std::uint8_t(number >> (littleEndian ? 8 * i : 8 * (bytes - 1 - i))));
    };
    block.push_back(littleEndian ? 'I' : 'M');
    block.push_back(littleEndian ? 'I' : 'M');
    put(42, 2);
    put(8, 4); // the first directory right after the header
    put(2, 2); // two entries: another tag first
    put(0x010F, 2), put(2, 2), put(4, 4), put(0x414243, 4);
    put(0x0112, 2), put(type, 2), put(count, 4), put(value, 2), put(0, 2);
    put(0, 4); // no next directory
    return block;
}

// The JPEG with the block as an APP1 segment right after its start marker.
Bytes withApp1(const Bytes& jpeg, const Bytes& block)
{
    const std::size_t length = block.size() + 2;
    Bytes segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), block.begin(), block.end());
    Bytes out = jpeg;
    out.insert(out.begin() + 2, segment.begin(), segment.end());
    return out;
}

// Four blocks of colour, as stored: red top left, green top right, blue
// bottom left, white bottom right (BGR).
constexpr std::array<std::array<std::uint8_t, 3>, 4> kColours = {{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}};
enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

Bitmap24 quadrants(int width, int height)
{
    Bitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy_n(kColours[std::size_t((y >= height / 2) * 2 + (x >= width / 2))].data(), 3,
                        bitmap.row(y) + x * 3);
    return bitmap;
}

// The colour of the middle of each upright corner's block, within the JPEG's error.
void expectCorners(const Bitmap24& upright, const std::array<Corner, 4>& stored, const std::string& what)
{
    const int xs[2] = {upright.width() / 4, upright.width() * 3 / 4};
    const int ys[2] = {upright.height() / 4, upright.height() * 3 / 4};
    for (int corner = 0; corner < 4; ++corner) {
        const std::uint8_t* pixel = upright.row(ys[corner / 2]) + xs[corner % 2] * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], kColours[std::size_t(stored[std::size_t(corner)])][std::size_t(c)], 12)
                << what << ", upright corner " << corner;
    }
}

// Where stored pixel (x, y) of a width x height picture lies upright, as the
// Exif standard defines each value.
std::pair<int, int> uprightPlace(int value, int x, int y, int width, int height)
{
    switch (value) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {height - 1 - y, x};
    case 7: return {height - 1 - y, width - 1 - x};
    case 8: return {y, width - 1 - x};
    default: return {x, y};
    }
}

Bitmap24 turnedByTheStandard(const Bitmap24& stored, int value)
{
    const bool swaps = value >= 5;
    Bitmap24 upright(swaps ? stored.height() : stored.width(), swaps ? stored.width() : stored.height());
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
            const auto [ux, uy] = uprightPlace(value, x, y, stored.width(), stored.height());
            std::copy_n(stored.row(y) + x * 3, 3, upright.row(uy) + ux * 3);
        }
    return upright;
}

bool sameBitmaps(const Bitmap24& a, const Bitmap24& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width() * 3, b.row(y)))
            return false;
    return true;
}

struct OrientationCase {
    int value;
    std::array<Corner, 4> corners; // the stored corner at upright top left, top right, bottom left, bottom right
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.value; }

class Turned : public testing::TestWithParam<OrientationCase> {};

INSTANTIATE_TEST_SUITE_P(Table, Turned,
                         testing::Values(OrientationCase{1, {TopLeft, TopRight, BottomLeft, BottomRight}},
                                         OrientationCase{2, {TopRight, TopLeft, BottomRight, BottomLeft}},
                                         OrientationCase{3, {BottomRight, BottomLeft, TopRight, TopLeft}},
                                         OrientationCase{4, {BottomLeft, BottomRight, TopLeft, TopRight}},
                                         OrientationCase{5, {TopLeft, BottomLeft, TopRight, BottomRight}},
                                         OrientationCase{6, {BottomLeft, TopLeft, BottomRight, TopRight}},
                                         OrientationCase{7, {BottomRight, TopRight, BottomLeft, TopLeft}},
                                         OrientationCase{8, {TopRight, BottomRight, TopLeft, BottomLeft}}));

// The render of a tagged file is the render of the same file untagged, onto
// the target as stored, turned as the standard says: with one decoder and
// with two (the picture is large enough to be split into bands). The preview
// shows the same corners and gives the upright size.
TEST_P(Turned, RendersAndPreviewsUpright)
{
    const OrientationCase c = GetParam();
    const bool swaps = c.value >= 5;
    constexpr int kWidth = 1280, kHeight = 800; // above the size a second decoder takes
    constexpr int kTargetWidth = 90, kTargetHeight = 70;
    TempFolder dir;
    const std::string plain = dir.path("plain.jpg");
    const std::string tagged = dir.path("tagged.jpg");
    writeJpeg(plain, quadrants(kWidth, kHeight), JpegKind::Baseline, 95);
    writeBytes(tagged, withApp1(readBytes(plain), exifBlock(c.value % 2 == 0, std::uint32_t(c.value))));

    const auto storedRender = JpegPicture::open(plain);
    ASSERT_NE(storedRender, nullptr);
    storedRender->renderTo(dir.path("stored.bmp"), swaps ? kTargetHeight : kTargetWidth,
                           swaps ? kTargetWidth : kTargetHeight, {}, Decoders::One);
    const Bitmap24 expected = turnedByTheStandard(readWrittenBmp(dir.path("stored.bmp")), c.value);
    for (const Decoders decoders : {Decoders::One, Decoders::WherePossible}) {
        const auto picture = JpegPicture::open(tagged);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(int(picture->orientation()), c.value);
        picture->renderTo(dir.path("out.bmp"), kTargetWidth, kTargetHeight, {}, decoders);
        const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
        EXPECT_TRUE(sameBitmaps(out, expected)) << (decoders == Decoders::One ? "one decoder" : "two decoders");
        expectCorners(out, c.corners, "render");
    }

    const PreviewPicture preview = loadPicturePreview(tagged, 100, 60);
    EXPECT_EQ(preview.width, swaps ? kHeight : kWidth);
    EXPECT_EQ(preview.height, swaps ? kWidth : kHeight);
    EXPECT_EQ(preview.bitmap.width() > preview.bitmap.height(), !swaps);
    EXPECT_GE(preview.bitmap.width(), 100);
    EXPECT_GE(preview.bitmap.height(), 60);
    expectCorners(preview.bitmap, c.corners, "preview");
}

// Both byte orders give every value; anything else is "as stored".
TEST(ExifOrientation, ReadsBothByteOrders)
{
    for (const bool little : {true, false})
        for (std::uint32_t value = 1; value <= 8; ++value) {
            const Bytes block = exifBlock(little, value);
            EXPECT_EQ(exifOrientation(block.data(), block.size()), Orientation(value)) << little << ' ' << value;
        }
}

struct DamagedExif {
    const char* name;
    Bytes block;
};

std::vector<DamagedExif> damagedBlocks()
{
    const Bytes good = exifBlock(true, 6);
    const auto changed = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes block = good;
        std::copy(bytes.begin(), bytes.end(), block.begin() + std::ptrdiff_t(at));
        return block;
    };
    const auto cut = [](Bytes block, std::size_t size) {
        block.resize(size);
        return block;
    };
    // Offsets from the block's start: TIFF header at 6, directory at 14, the
    // orientation entry at 28 (type 30, count 32, value 36).
    return {
        {"directory cut short", cut(good, 34)},
        {"directory offset past the end", changed(10, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"directory offset wrapping around", changed(10, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"entry count beyond the block", cut(changed(14, {0xFF, 0xFF}), 28)},
        {"tag count overflowing", changed(32, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"wrong byte order marker", changed(6, {'I', 'M'})},
        {"wrong TIFF number", changed(8, {43, 0})},
        {"tag as a long", changed(30, {4, 0})},
        {"tag count zero", changed(32, {0, 0, 0, 0})},
        {"value 0", changed(36, {0, 0})},
        {"value 9", changed(36, {9, 0})},
        {"no Exif header", changed(0, {'E', 'x', 'i', 'x'})},
        {"only the Exif header", cut(good, 6)},
    };
}

// A damaged block is "as stored", and the picture renders and previews as
// without it.
TEST(ExifOrientation, DamagedBlocksLeaveThePictureAsStored)
{
    TempFolder dir;
    const std::string plain = dir.path("plain.jpg");
    writeJpeg(plain, quadrants(64, 32), JpegKind::Baseline, 95);
    const std::string path = dir.path("damaged.jpg");
    for (const DamagedExif& c : damagedBlocks()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exifOrientation(c.block.data(), c.block.size()), Orientation::AsStored);
        writeBytes(path, withApp1(readBytes(plain), c.block));
        const auto picture = JpegPicture::open(path);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->orientation(), Orientation::AsStored);
        picture->renderTo(dir.path("out.bmp"), 64, 32);
        expectCorners(readWrittenBmp(dir.path("out.bmp")), {TopLeft, TopRight, BottomLeft, BottomRight}, "render");
        const PreviewPicture preview = loadPicturePreview(path, 8, 8);
        EXPECT_EQ(preview.width, 64);
        EXPECT_EQ(preview.height, 32);
    }
}

} // namespace
} // namespace kelvanor::test
