// Reading every kind of BMP that Windows opens, writing the wallpaper BMP, and
// the file handling of a render: errors, its own path, odd names.

#include "ImageTestSupport.h"
#include "PathText.h"
#include "image/BmpWriter.h"
#include "image/Render.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace kelvanor::test {
namespace {

// One BMP file to build: the headers come from the fields, the pixel data is given.
struct BmpFile {
    // 12 is the OS/2 header, 40 BITMAPINFOHEADER, and 56, 108 or 124 the longer ones; build fills
    // only the fields below, and every other header byte stays 0.
    int infoSize = 40;
    int width = 0;
    int height = 0; // negative: top-down
    int bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;     // after a 40-byte header, inside a longer one
    Bytes palette;                        // entries of 4 bytes (3 with the OS/2 header)
    // 0 means a full palette of 1 << bitCount entries, as ReadsEveryPixel counts it.
    std::uint32_t colorsUsed = 0;
    Bytes pixels;                         // as stored in the file
};

// Example: small24 gives offBits 14 + 40 = 54 and 24 pixel bytes, so bfSize is 78. A separate mask
// block is counted only after a 40-byte header; with longer headers the masks sit inside the
// header itself.
Bytes build(const BmpFile& f)
{
    const bool masksAfterHeader = f.infoSize == 40 && !f.masks.empty();
    const std::size_t offBits = 14 + std::size_t(f.infoSize) + (masksAfterHeader ? 4 * f.masks.size() : 0)
                                + f.palette.size();
    Bytes b(offBits, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, std::uint32_t(offBits + f.pixels.size()), 4);
    putLe(b, 10, std::uint32_t(offBits), 4);
    putLe(b, 14, std::uint32_t(f.infoSize), 4);
    // The OS/2 header has 16-bit width and height, and no compression, size or colour fields.
    if (f.infoSize == 12) {
        putLe(b, 18, std::uint32_t(f.width), 2);
        putLe(b, 20, std::uint32_t(f.height), 2);
        putLe(b, 22, 1, 2);
        putLe(b, 24, std::uint32_t(f.bitCount), 2);
    } else {
        putLe(b, 18, std::uint32_t(f.width), 4);
        putLe(b, 22, std::uint32_t(f.height), 4);
        putLe(b, 26, 1, 2);
        putLe(b, 28, std::uint32_t(f.bitCount), 2);
        putLe(b, 30, f.compression, 4);
        putLe(b, 34, std::uint32_t(f.pixels.size()), 4);
        putLe(b, 46, f.colorsUsed, 4);
        // Offset 54 is offset 40 of the info header. After a 40-byte header that is the room
        // offBits added; in a longer header it is where its red, green and blue masks belong.
        for (std::size_t i = 0; i < f.masks.size(); ++i)
            putLe(b, 54 + 4 * i, f.masks[i], 4);
    }
    // The palette goes at the end of the header area, so it ends exactly at offBits, where the
    // pixels begin.
    std::copy(f.palette.begin(), f.palette.end(), b.end() - std::ptrdiff_t(f.palette.size()));
    b.insert(b.end(), f.pixels.begin(), f.pixels.end());
    return b;
}

// Rounds the bits of a row up to a multiple of 32: 7 pixels of 4 bits are 28 bits, so 4 bytes; 3
// pixels of 24 bits give 12.
std::size_t strideOf(int width, int bitCount) { return (std::size_t(width) * bitCount + 31) / 32 * 4; }

// Packs rows of codes (palette indices, 16- or 32-bit words, or BGR bytes for
// 24 bits) given top-down into file order.
Bytes packRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount, bool topDown)
{
    // Every row must be as long as the first, and rows must not be empty.
    const std::size_t stride = strideOf(int(rows[0].size()), bitCount);
    Bytes out;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        // Bottom-up files store the last given row first.
        const auto& row = rows[topDown ? n : rows.size() - 1 - n];
        Bytes packed(stride, 0);
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (bitCount < 8) {
                const std::size_t bit = x * std::size_t(bitCount);
                // The leftmost pixel takes the high bits of a byte: with 4 bits, x 0 is shifted by
                // 4 into the high nibble, x 1 by 0 into the low one.
                packed[bit / 8] |= std::uint8_t(row[x] << (8 - bitCount - bit % 8));
            } else {
                // Wider codes are stored little-endian: 24 bits write the low three bytes, which
                // are blue, green, red.
                putLe(packed, x * std::size_t(bitCount / 8), row[x], bitCount / 8);
            }
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// Shifts the masked field down to bit 0 and rescales it from 0..top to 0..255 with rounding. For
// mask 0x7C00 (top 31) and field 16: (16 * 255 + 15) / 31 = 132. A mask of 0 gives 0.
std::uint8_t channel(std::uint32_t word, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const std::uint32_t top = mask >> std::countr_zero(mask);
    return std::uint8_t((((word & mask) >> std::countr_zero(mask)) * 255 + top / 2) / top);
}

// compression 3 means bit fields with masks; 0 means none. colorsUsed, when nonzero, is the
// palette's length.
struct UncompressedCase {
    const char* name;
    int infoSize;
    int bitCount;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks; // red, green, blue; for bit-field files
    bool topDown;
    std::uint32_t colorsUsed;
};

// gtest prints the case's name in failure messages instead of its bytes.
void PrintTo(const UncompressedCase& c, std::ostream* os) { *os << c.name; }

class UncompressedBmp : public testing::TestWithParam<UncompressedCase> {};

INSTANTIATE_TEST_SUITE_P(
    Kinds, UncompressedBmp,
    testing::Values(UncompressedCase{"1 bit", 40, 1, 0, {}, false, 0},
                    UncompressedCase{"4 bits", 40, 4, 0, {}, false, 0},
                    UncompressedCase{"8 bits, short palette", 40, 8, 0, {}, false, 20},
                    UncompressedCase{"8 bits, top-down", 40, 8, 0, {}, true, 0},
                    UncompressedCase{"16 bits 5-5-5", 40, 16, 0, {}, false, 0},
                    UncompressedCase{"16 bits 5-6-5 bit fields", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, false, 0},
                    UncompressedCase{"24 bits", 40, 24, 0, {}, false, 0},
                    UncompressedCase{"24 bits, top-down", 40, 24, 0, {}, true, 0},
                    UncompressedCase{"32 bits", 40, 32, 0, {}, false, 0},
                    UncompressedCase{"32 bits, RGBA bit fields", 40, 32, 3, {0xFF, 0xFF00, 0xFF0000}, true, 0},
                    UncompressedCase{"32 bits, 10-bit fields in V5", 124, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, false,
                                     0},
                    UncompressedCase{"16 bits, 4-4-4 in V3 with alpha", 56, 16, 3, {0x0F00, 0x00F0, 0x000F}, false, 0},
                    UncompressedCase{"V4 header, 24 bits", 108, 24, 0, {}, false, 0},
                    UncompressedCase{"OS/2, 8 bits", 12, 8, 0, {}, false, 0},
                    UncompressedCase{"OS/2, 1 bit", 12, 1, 0, {}, false, 0},
                    UncompressedCase{"OS/2, 24 bits", 12, 24, 0, {}, false, 0}));

// Each file is read at its own size with plain stretching, which copies it.
TEST_P(UncompressedBmp, ReadsEveryPixel)
{
    const UncompressedCase c = GetParam();
    const int width = 7, height = 5;
    // The seed is fixed per case, so the random pixels repeat from run to run.
    std::mt19937 random(unsigned(c.bitCount * 131 + c.infoSize));
    BmpFile f;
    f.infoSize = c.infoSize;
    f.width = width;
    // A top-down file is written with a negative height.
    f.height = c.topDown ? -height : height;
    f.bitCount = c.bitCount;
    f.compression = c.compression;
    f.colorsUsed = c.colorsUsed;
    if (c.compression == 3)
        f.masks = c.masks;
    else if (c.infoSize > 40)
        f.masks = {0x1F, 0x3E0, 0x7C00}; // must be ignored without bit fields
    // Palette entries have 3 bytes with the OS/2 header and 4 otherwise.
    const std::size_t entry = c.infoSize == 12 ? 3 : 4;
    // Files above 8 bits get no palette. Otherwise colorsUsed gives its length when nonzero, else
    // 1 << bitCount: 4 bits give 16 entries, 64 bytes.
    const std::uint32_t colours = c.bitCount > 8 ? 0 : c.colorsUsed ? c.colorsUsed : 1u << c.bitCount;
    f.palette.resize(colours * entry);
    for (auto& byte : f.palette)
        byte = std::uint8_t(random());

    // Uncompressed 16- and 32-bit files use the implicit 5-5-5 and 8-8-8 layouts, so bit 15 or the
    // top byte must not show in the colour.
    std::vector<std::uint32_t> masks = c.masks;
    if (c.compression == 0 && c.bitCount == 16)
        masks = {0x7C00, 0x03E0, 0x001F};
    if (c.compression == 0 && c.bitCount == 32)
        masks = {0xFF0000, 0xFF00, 0xFF};
    std::vector<std::vector<std::uint32_t>> codes(height, std::vector<std::uint32_t>(width));
    Bitmap24 expected(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* out = expected.row(y) + x * 3;
            std::uint32_t& code = codes[std::size_t(y)][std::size_t(x)];
            if (c.bitCount <= 8) {
                // Codes stay below colours, so the short palette is never indexed past its end.
                code = random() % colours;
                std::copy_n(&f.palette[code * entry], 3, out);
            } else if (c.bitCount == 24) {
                code = random() & 0xFFFFFF;
                out[0] = std::uint8_t(code);
                out[1] = std::uint8_t(code >> 8);
                out[2] = std::uint8_t(code >> 16);
            } else {
                // Every bit of the word is random, including the bits outside the masks, which
                // must not affect the result.
                code = random() & (c.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu);
                out[0] = channel(code, masks[2]);
                out[1] = channel(code, masks[1]);
                out[2] = channel(code, masks[0]);
            }
        }
    }
    f.pixels = packRows(codes, c.bitCount, c.topDown);

    TempFolder dir;
    writeBytes(dir.path("in.bmp"), build(f));
    // At its own size, plain stretching copies the pixels, so the comparison below is exact.
    renderBmp(dir.path("in.bmp"), dir.path("out.bmp"), width, height, Stretch::Plain);
    const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
    for (int y = 0; y < height; ++y)
        for (int k = 0; k < width * 3; ++k)
            ASSERT_EQ(int(out.row(y)[k]), int(expected.row(y)[k])) << "row " << y << " byte " << k;
}

// Run-length files: runs, literal runs with their padding, line ends, a move
// and an early end; pixels the data skips take palette entry 0, runs beyond the
// right edge are cut off.
TEST(RunLengthBmp, Rle8AndRle4)
{
    struct Case {
        int bitCount;
        std::uint32_t compression;
        Bytes data;
        std::vector<std::vector<std::uint8_t>> indices; // expected, bottom row first
    };
    const Case cases[] = {
        {8, 1,
         {3, 1, 0, 0,                    // bottom row: 1 1 1, end of line
          0, 3, 2, 3, 4, 0, 2, 5, 0, 0,  // literal 2 3 4 (padded), run 5 5 (one cut off), end of line
          0, 2, 1, 1,                    // move one right and one up: row 2 stays empty
          1, 6, 0, 1},                   // row 3: 0 6, end of bitmap
         {{1, 1, 1, 0}, {2, 3, 4, 5}, {0, 0, 0, 0}, {0, 6, 0, 0}}},
        {4, 2,
         {5, 0x12, 0, 0,               // 1 2 1 2 1, end of line
          0, 3, 0x34, 0x50, 0, 0,      // literal 3 4 5 in two bytes, end of line
          2, 0x77, 0, 1},              // row 2: 7 7, end of bitmap
         {{1, 2, 1, 2}, {3, 4, 5, 0}, {7, 7, 0, 0}}},
    };
    // Entry i holds B i, G 100 + i, R 200 - i, so each output pixel shows which index it took.
    for (const Case& c : cases) {
        BmpFile f;
        f.width = 4;
        f.height = int(c.indices.size());
        f.bitCount = c.bitCount;
        f.compression = c.compression;
        for (int i = 0; i < (1 << c.bitCount); ++i)
            f.palette.insert(f.palette.end(), {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 - i), 0});
        f.pixels = c.data;
        TempFolder dir;
        writeBytes(dir.path("rle.bmp"), build(f));
        renderBmp(dir.path("rle.bmp"), dir.path("out.bmp"), f.width, f.height, Stretch::Plain);
        const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
        for (int row = 0; row < f.height; ++row) {
            for (int x = 0; x < f.width; ++x) {
                const int index = c.indices[std::size_t(row)][std::size_t(x)];
                // indices lists the bottom row first, while the written bitmap's row 0 is the top.
                const std::uint8_t* p = out.row(f.height - 1 - row) + x * 3;
                EXPECT_EQ(int(p[0]), index) << c.bitCount << " bits, row " << row << ", x " << x;
                EXPECT_EQ(int(p[1]), 100 + index);
                EXPECT_EQ(int(p[2]), 200 - index);
            }
        }
    }
}

// A valid 3×2 24-bit file of grey 0x80 with 12-byte rows; each invalid case changes one thing in
// it.
BmpFile small24()
{
    BmpFile f;
    f.width = 3;
    f.height = 2;
    f.pixels.assign(2 * strideOf(3, 24), 0x80);
    return f;
}

TEST(InvalidBmp, FailsWithBitmapIstUngueltig)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        BmpFile f = small24();
        change(f);
        cases.push_back({name, build(f)});
    };
    add("width 0", [](BmpFile& f) { f.width = 0; });
    add("height 0", [](BmpFile& f) { f.height = 0; });
    add("7 bits", [](BmpFile& f) { f.bitCount = 7; });
    add("embedded JPEG", [](BmpFile& f) { f.compression = 4; });
    add("RLE8 with 24 bits", [](BmpFile& f) { f.compression = 1; });
    add("bit fields with 24 bits", [](BmpFile& f) { f.compression = 3; f.masks = {0xFF0000, 0xFF00, 0xFF}; });
    add("mask with a gap", [](BmpFile& f) {
        f.bitCount = 32;
        f.compression = 3;
        f.masks = {0xF0F000, 0xFF00, 0xFF};
        f.pixels.assign(2 * 12, 0);
    });
    add("overlapping masks", [](BmpFile& f) {
        f.bitCount = 16;
        f.compression = 3;
        f.masks = {0xFF00, 0x0FF0, 0x000F};
        f.pixels.assign(2 * 8, 0);
    });
    add("16-bit mask beyond 16 bits", [](BmpFile& f) {
        f.bitCount = 16;
        f.compression = 3;
        f.masks = {0x1F0000, 0x07E0, 0x001F};
        f.pixels.assign(2 * 8, 0);
    });
    // The data is one byte short of the 24 that two rows of 12 need.
    add("lies about its size", [](BmpFile& f) { f.pixels.pop_back(); });
    // Three rows need 36 bytes, but only 24 follow.
    add("claims more rows", [](BmpFile& f) { f.height = 3; });
    add("unknown header size", [](BmpFile& f) { f.infoSize = 44; });
    add("top-down RLE8", [](BmpFile& f) {
        f.bitCount = 8;
        f.compression = 1;
        f.height = -2;
        f.palette.assign(256 * 4, 0);
        // RLE is only defined for bottom-up files, so a negative height with it is refused.
        f.pixels = {0, 1};
    });
    add("RLE8 data ends early", [](BmpFile& f) {
        f.bitCount = 8;
        f.compression = 1;
        f.palette.assign(256 * 4, 0);
        // After a run and a line end, a lone count byte has no colour to follow.
        f.pixels = {3, 1, 0, 0, 2};
    });
    add("RLE4 literal cut short", [](BmpFile& f) {
        f.bitCount = 4;
        f.compression = 2;
        f.palette.assign(16 * 4, 0);
        // A literal of 6 pixels at 4 bits needs 3 bytes, but only one is given.
        f.pixels = {0, 6, 0x12};
    });
    Bytes truncatedPalette = build(small24());
    {
        BmpFile f = small24();
        f.bitCount = 8;
        f.pixels.assign(2 * 4, 0);
        // With colorsUsed 0 the 8-bit file expects 256 entries after its header, but build added
        // none; cutting it to 60 bytes ends it 6 bytes after the header.
        truncatedPalette = build(f); // palette of 256 entries missing entirely
        cases.push_back({"palette beyond the end", Bytes(truncatedPalette.begin(), truncatedPalette.begin() + 60)});
    }
    Bytes notBm = build(small24());
    notBm[0] = 'P';
    cases.push_back({"no BM", notBm});
    cases.push_back({"text", Bytes{'H', 'a', 'l', 'l', 'o', '\n'}});
    cases.push_back({"empty", Bytes{}});
    Bytes farData = build(small24());
    // bfOffBits points far past the 78-byte file.
    putLe(farData, 10, 100000, 4);
    cases.push_back({"pixel data beyond the end", farData});

    TempFolder dir;
    for (const Case& c : cases) {
        writeBytes(dir.path("bad.bmp"), c.file);
        try {
            renderBmp(dir.path("bad.bmp"), dir.path("out.bmp"), 4, 4, Stretch::Halftone);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Bitmap ist ungültig") << c.name;
        }
    }
    // The same folder serves every case, so no failed render may leave the output or a temporary
    // file behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"bad.bmp"}) << "nothing written, no temporary file left";
}

// Sizes no wallpaper needs are refused from the header alone, before a byte of
// pixel data is read or a buffer made.
TEST(InvalidBmp, RefusesHugeSizesAtOnce)
{
    TempFolder dir;
    // The files hold only 24 pixel bytes, so the refusal must come from the header's sizes. The
    // message shows the absolute height, so a top-down -70000 reads as 70000.
    for (const auto& [width, height] : {std::pair{60000, 60000}, {70000, 1}, {1, -70000}}) {
        BmpFile f = small24();
        f.width = width;
        f.height = height;
        writeBytes(dir.path("huge.bmp"), build(f));
        try {
            renderBmp(dir.path("huge.bmp"), dir.path("out.bmp"), 4, 4, Stretch::Halftone);
            ADD_FAILURE() << width << " x " << height << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Das Bild " + shownPath(dir.path("huge.bmp")) + " ist mit "
                                                 + std::to_string(width)
                                                 + " × " + std::to_string(std::abs(height))
                                                 + " Bildpunkten zu groß");
        }
    }
}

TEST(BmpWriter, WritesTheStandardLayout)
{
    // 3 pixels of 3 bytes need 3 bytes of padding per row.
    Bitmap24 bitmap(3, 2);
    for (int k = 0; k < 9; ++k) {
        bitmap.row(0)[k] = std::uint8_t(10 + k);
        bitmap.row(1)[k] = std::uint8_t(50 + k);
    }
    TempFolder dir;
    writeBmp(dir.path("w.bmp"), bitmap);
    // bfSize 78 is 54 header bytes plus 2 rows of 12.
    const Bytes expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                  // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,        // size, planes, bits
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                      // 72 dpi, no palette
        50, 51, 52, 53, 54, 55, 56, 57, 58, 0, 0, 0,                                     // bottom row first
        10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    EXPECT_EQ(readBytes(dir.path("w.bmp")), expected);
}

TEST(RenderBmp, ScalesOntoItsOwnPathAndKeepsTheOldFileOnFailure)
{
    TempFolder dir;
    const std::string path = dir.path("kelvanor.bmp");
    const Bitmap24 picture = randomBitmap(16, 12, 5);
    writeBmp(path, picture);
    // The source and the destination are the same file, so the render must read all of it before
    // replacing it.
    renderBmp(path, path, 8, 6, Stretch::Halftone);
    const Bitmap24 scaled = readWrittenBmp(path);
    ASSERT_EQ(scaled.width(), 8);
    // A 2×2 block of source pixels averages to each target pixel; rounding to the nearest value
    // stays within 0.5, with 1e-3 left for floating-point error.
    EXPECT_LE(largestDifference(scaled, areaAverage(picture, 8, 6)), 0.5 + 1e-3);

    const Bytes before = readBytes(path);
    writeBytes(dir.path("broken.bmp"), Bytes{'B', 'M', 1, 2, 3});
    // A failing render must leave the existing destination unchanged and no temporary file beside
    // it.
    EXPECT_THROW(renderBmp(dir.path("broken.bmp"), path, 8, 6, Stretch::Plain), Error);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"broken.bmp", "kelvanor.bmp"}));
}

#ifndef _WIN32 // Windows file names cannot hold the double quote this name tests
TEST(RenderBmp, NamesTheFileThatCannotBeOpenedOrCreated)
{
    TempFolder dir;
    // The name holds spaces, quotes, a double quote and an umlaut, which must reach the file
    // system as they are.
    const std::string name = dir.path("Ferien 'Süd' \"1\".bmp");
    writeBmp(name, randomBitmap(4, 4, 1));
    renderBmp(name, dir.path("Ausgabe ä.bmp"), 2, 2, Stretch::Plain);
    EXPECT_EQ(readWrittenBmp(dir.path("Ausgabe ä.bmp")).width(), 2);

    const std::string missing = dir.path("fehlt.bmp");
    try {
        renderBmp(missing, dir.path("out.bmp"), 2, 2, Stretch::Plain);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // This message holds the path exactly as passed, unlike the one for huge sizes, which goes
        // through shownPath.
        EXPECT_EQ(std::string(e.what()), "Datei " + missing + " kann nicht geöffnet werden");
    }
    // The parent folder does not exist, so the output cannot be created.
    const std::string unwritable = dir.path("kein Ordner/kelvanor.bmp");
    try {
        renderBmp(name, unwritable, 2, 2, Stretch::Plain);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + unwritable + " kann nicht erstellt werden");
    }
}
#endif

} // namespace
} // namespace kelvanor::test
