// The kinds beside JPEG and BMP: small files made by each format's own tools
// (tests/data/formats/make.sh), rendered as a change renders them.

#include "ImageTestSupport.h"
#include "image/Preview.h"
#include "image/Render.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <filesystem>
#include <functional>

namespace kelvanor::test {
namespace {

const std::string kFolder = KELVANOR_FORMATS_DIR;

// The stored picture: 32 x 16, four stripes of 8 pixels, the lower half at
// half the brightness.
constexpr int kWidth = 32;
constexpr int kHeight = 16;
constexpr std::array<std::array<int, 3>, 4> kStripes{{{220, 20, 20}, {20, 220, 20}, {20, 20, 220}, {128, 128, 128}}};
constexpr std::array<int, 4> kGreys{30, 90, 160, 230};

enum class Content { Colour, Grey, HalfTransparent };
// Where an upright pixel lies in the stored picture.
enum class Turn { None, Left, Right, Mirrored, Flipped, LeftThenMirrored, CutToMiddle };

struct Case {
    const char* file;
    Content content;
    Turn turn;
    int tolerance; // lossy files
};

// RGB of the stored picture at (x, y).
std::array<int, 3> storedPixel(Content content, int x, int y)
{
    const int divisor = 1 + y / 8;
    if (content == Content::Grey) {
        const int grey = kGreys[std::size_t(x / 8)] / divisor;
        return {grey, grey, grey};
    }
    std::array<int, 3> rgb = kStripes[std::size_t(x / 8)];
    for (int& value : rgb) {
        value /= divisor;
        if (content == Content::HalfTransparent && x < kWidth / 2)
            value = (value * 128 + 127) / 255; // over black
    }
    return rgb;
}

struct Upright {
    int width;
    int height;
    std::function<std::pair<int, int>(int, int)> stored; // upright (x, y) to stored (x, y)
};

Upright uprightOf(Turn turn)
{
    switch (turn) {
    case Turn::Left: // a quarter turn counter-clockwise
        return {kHeight, kWidth, [](int x, int y) { return std::pair{kWidth - 1 - y, x}; }};
    case Turn::Right:
        return {kHeight, kWidth, [](int x, int y) { return std::pair{y, kHeight - 1 - x}; }};
    case Turn::Mirrored: // left and right exchanged
        return {kWidth, kHeight, [](int x, int y) { return std::pair{kWidth - 1 - x, y}; }};
    case Turn::Flipped: // top and bottom exchanged
        return {kWidth, kHeight, [](int x, int y) { return std::pair{x, kHeight - 1 - y}; }};
    case Turn::LeftThenMirrored:
        return {kHeight, kWidth, [](int x, int y) { return std::pair{kWidth - 1 - y, kHeight - 1 - x}; }};
    case Turn::CutToMiddle: // the two middle stripes
        return {kWidth / 2, kHeight, [](int x, int y) { return std::pair{x + 8, y}; }};
    case Turn::None:
        break;
    }
    return {kWidth, kHeight, [](int x, int y) { return std::pair{x, y}; }};
}

class Formats : public testing::TestWithParam<Case> {};

// Rendered at its own size, which the halftone scaler passes through; compared
// away from the stripes' edges, which lossy coding blurs.
TEST_P(Formats, RenderShowsThePictureUpright)
{
    const Case& c = GetParam();
    const std::string path = kFolder + "/" + c.file;
    const Upright upright = uprightOf(c.turn);
    const auto picture = Picture::open(path);
    ASSERT_TRUE(picture);
    // Its size as its rows come, which a turn the decoder leaves to the render swaps.
    const bool swaps = swapsSides(picture->orientation());
    EXPECT_EQ(swaps ? picture->height() : picture->width(), upright.width);
    EXPECT_EQ(swaps ? picture->width() : picture->height(), upright.height);
    TempFolder dir;
    picture->renderTo(dir.path("out.bmp"), upright.width, upright.height);
    const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            const auto [sx, sy] = upright.stored(x, y);
            if (sx % 8 < 2 || sx % 8 > 5 || sy % 8 < 2 || sy % 8 > 5)
                continue;
            const std::array<int, 3> rgb = storedPixel(c.content, sx, sy);
            const std::uint8_t* bgr = out.row(y) + x * 3;
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_NEAR(bgr[2 - channel], rgb[std::size_t(channel)], c.tolerance)
                    << c.file << " at " << x << "," << y << " channel " << channel;
        }
    }
}

// Windows reads the newer kinds only with extensions from the Store, which
// Wine lacks: there PNG is tested alone.
std::vector<Case> forThisSystem(std::vector<Case> cases)
{
#ifdef _WIN32
    std::erase_if(cases, [](const Case& c) { return !std::string_view(c.file).ends_with(".png"); });
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Formats,
    testing::ValuesIn(forThisSystem({Case{"rgb.png", Content::Colour, Turn::None, 0}, Case{"rgb16.png", Content::Colour, Turn::None, 0},
                    Case{"grey.png", Content::Grey, Turn::None, 0},
                    Case{"alpha.png", Content::HalfTransparent, Turn::None, 0},
                    Case{"palette.png", Content::Colour, Turn::None, 0},
                    Case{"palette-alpha.png", Content::HalfTransparent, Turn::None, 0},
                    Case{"interlaced.png", Content::Colour, Turn::None, 0},
                    Case{"rgb.webp", Content::Colour, Turn::None, 0}, Case{"lossy.webp", Content::Colour, Turn::None, 12},
                    Case{"alpha.webp", Content::HalfTransparent, Turn::None, 0},
                    Case{"animated.webp", Content::Colour, Turn::None, 0},
                    Case{"rgb.avif", Content::Colour, Turn::None, 0}, Case{"rgb12.avif", Content::Colour, Turn::None, 3},
                    Case{"alpha.avif", Content::HalfTransparent, Turn::None, 0},
                    Case{"turned.avif", Content::Colour, Turn::Left, 0},
                    Case{"mirrored.avif", Content::Colour, Turn::Mirrored, 0},
                    Case{"turned-right.avif", Content::Colour, Turn::Right, 0},
                    Case{"flipped.avif", Content::Colour, Turn::Flipped, 0},
                    Case{"turned-mirrored.avif", Content::Colour, Turn::LeftThenMirrored, 0},
                    Case{"cropped.avif", Content::Colour, Turn::CutToMiddle, 0},
                    Case{"rgb.heic", Content::Colour, Turn::None, 12}, Case{"rgb10.heif", Content::Colour, Turn::None, 12},
                    Case{"alpha.heic", Content::HalfTransparent, Turn::None, 12},
                    Case{"rgb.jxl", Content::Colour, Turn::None, 0}, Case{"rgb16.jxl", Content::Colour, Turn::None, 0},
                    Case{"grey.jxl", Content::Grey, Turn::None, 0},
                    Case{"alpha.jxl", Content::HalfTransparent, Turn::None, 0},
                    Case{"animated.jxl", Content::Colour, Turn::None, 0}})),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A file cut short of each kind: its header may still be read, but the render
// fails with a message and writes nothing, as for a damaged JPEG.
TEST(DamagedFormats, CutFilesFailCleanly)
{
    for (const std::string_view file : {"rgb.png", "interlaced.png", "lossy.webp", "animated.webp", "rgb.avif",
                                        "rgb.heic", "rgb.jxl", "animated.jxl"}) {
#ifdef _WIN32
        if (!file.ends_with(".png"))
            continue;
#endif
        SCOPED_TRACE(file);
        TempFolder dir;
        const Bytes whole = readBytes(kFolder + "/" + std::string(file));
        const std::string name = "cut" + std::string(file.substr(file.rfind('.')));
        writeBytes(dir.path(name), Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3)));
        if (const auto picture = Picture::open(dir.path(name))) {
            EXPECT_THROW(picture->renderTo(dir.path("out.bmp"), 8, 8), Error);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path("out.bmp")));
        EXPECT_THROW(loadPicturePreview(dir.path(name), 4, 4), Error);
    }
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header claims the given size, with a few bytes of data.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes png = readBytes(kFolder + "/rgb.png");
    const auto putBe = [&png](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
    };
    putBe(16, width); // IHDR's data begins after the signature, length and type
    putBe(20, height);
    putBe(29, crc32(png.data() + 12, 17));
    return png;
}

// Refused from the header, before the decoder takes memory for the rows.
TEST(DamagedFormats, HeaderBeyondTheBoundsIsRefused)
{
    TempFolder dir;
    for (const auto& [width, height] : {std::pair{70000u, 1u}, std::pair{1u, 70000u}, std::pair{20000u, 20000u}}) {
        writeBytes(dir.path("big.png"), pngClaiming(width, height));
        const auto picture = Picture::open(dir.path("big.png"));
#ifdef _WIN32
        if (!picture)
            continue; // the imaging component refuses such a header itself
#endif
        ASSERT_TRUE(picture);
        try {
            picture->renderTo(dir.path("out.bmp"), 8, 8);
            ADD_FAILURE() << width << " x " << height << " rendered";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), pictureTooLargeError(dir.path("big.png"), width, height).what());
        }
    }
}

#ifdef _WIN32
// A kind whose decoder Windows lacks is passed over, and the note says which
// extension of the Store brings it.
TEST(MissingDecoders, NoteNamesTheStoreExtension)
{
    const struct {
        const char* file;
        const char* extension;
    } cases[] = {{"rgb.webp", "WebP-Bilderweiterungen"},
                 {"rgb.avif", "AV1 Video Extension"},
                 {"rgb.heic", "HEIF-Bilderweiterungen"},
                 {"rgb.jxl", "JPEG XL Image Extension"}};
    for (const auto& c : cases) {
        const std::string path = kFolder + "/" + c.file;
        if (Picture::open(path))
            continue; // this Windows has the extension
        EXPECT_NE(missingDecoderNote(path).find(c.extension), std::string::npos) << c.file;
    }
    EXPECT_EQ(missingDecoderNote(kFolder + "/rgb.png"), "");
}
#endif

} // namespace
} // namespace kelvanor::test
