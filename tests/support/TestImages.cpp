/*
 * Writes JPEG fixtures through libjpeg, writes 24-bit BMP fixtures by hand, and reads one pixel
 * back from such a BMP. Both JPEG writers share one encoder template that asks a pixel callback
 * for every sample row by row, so the solid and the noise picture differ only in their callback.
 * The BMP writer and reader share the 54-byte header layout and rows padded to four bytes; the
 * reader takes the rows as bottom-up.
 */
#include "TestImages.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace kelvanor::test {

namespace {

template <typename Pixel>
void writeJpeg(const std::string& path, int width, int height, int quality, Pixel pixel)
{
    // Opened through the C library because libjpeg's stdio destination writes to a FILE*.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot create " + path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults come after in_color_space is set, since jpeg_set_defaults reads it to choose the
    // colour conversion.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One scanline of packed RGB, reused for every row: width 4 gives 12 samples.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            // next_scanline is the number of the row being written; each jpeg_write_scanlines call
            // advances it by one.
            const Rgb c = pixel(x, static_cast<int>(cinfo.next_scanline));
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

} // namespace

void writeSolidJpeg(const std::string& path, int width, int height, Rgb colour, int quality)
{
    writeJpeg(path, width, height, quality, [colour](int, int) { return colour; });
}

void writeNoiseJpeg(const std::string& path, int width, int height)
{
    // A fixed seed and a linear congruential step make every call write the same bytes; the top
    // three bytes of each state become red, green and blue.
    std::uint32_t state = 12345;
    writeJpeg(path, width, height, 95, [&state](int, int) {
        state = state * 1664525u + 1013904223u;
        return Rgb{static_cast<unsigned char>(state >> 24), static_cast<unsigned char>(state >> 16),
                   static_cast<unsigned char>(state >> 8)};
    });
}

namespace {
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
} // namespace

bool readBmp24Pixel(const std::string& path, int x, int y, int& width, int& height, Rgb& pixel)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Accepts only a "BM" file of at least 54 bytes with an info header of 40 bytes or more, 24
    // bits per pixel and compression 0.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le32(b, 14) < 40 || (b[28] | (b[29] << 8)) != 24
        || le32(b, 30) != 0)
        return false;
    width = static_cast<int>(le32(b, 18));
    height = static_cast<int>(le32(b, 22));
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, rounded up to 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    // Row 0 in the file is the bottom row, so picture row y lies height-1-y rows after the pixel
    // data offset.
    const std::size_t at = le32(b, 10) + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
    if (width <= 0 || height <= 0 || x >= width || y >= height || at + 3 > b.size())
        return false;
    // Samples are stored blue, green, red.
    pixel = {b[at + 2], b[at + 1], b[at]};
    return true;
}

void writeSolidBmp(const std::string& path, int width, int height, Rgb colour)
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    // The file size is the 54-byte header plus every padded row: 5 by 2 pixels gives 54 + 2 * 16 =
    // 86.
    const std::uint32_t size = static_cast<std::uint32_t>(54 + stride * static_cast<std::size_t>(height));
    std::vector<unsigned char> b(size, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // Pixel data starts right after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
            b[at] = colour.b;
            b[at + 1] = colour.g;
            b[at + 2] = colour.r;
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

} // namespace kelvanor::test
