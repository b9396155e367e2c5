/*
 * Implements the fixtures declared beside it. Files are read and written as raw bytes, with
 * little-endian field access for building and checking headers. readWrittenBmp is a strict reader
 * of the 24-bit bottom-up BMP the renderer writes, and areaAverage with largestDifference gives an
 * exact reference to measure scaled output against. The JPEG helpers drive libjpeg directly:
 * writeJpeg makes files of each kind and scan layout, restartMarkerOffsets finds restart markers
 * in the scan data, and decodeJpeg decodes at a chosen scale. Problems are reported through
 * gtest's ADD_FAILURE and EXPECT macros, so a test goes on and gets an empty bitmap instead of an
 * exception.
 */
#include "ImageTestSupport.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <jpeglib.h>

namespace kelvanor::test {

// Hidden files are listed too, so a leftover temporary file shows up. The names are sorted so a
// test can compare against a fixed vector whatever order the directory returns.
std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        names.push_back(QFile::encodeName(name).toStdString()); // in the encoding of the program's paths
    std::sort(names.begin(), names.end());
    return names;
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

Bytes readBytes(const std::string& path)
{
    const std::string content = readFile(path);
    return Bytes(content.begin(), content.end());
}

// Builds the value from the highest byte down, shifting left each time: the bytes 0x36 0 0 0 with
// size 4 give 54. bytes.at throws std::out_of_range on a short buffer, and size must be at most 4.
std::uint32_t readLe(const Bytes& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + std::size_t(i));
    return value;
}

// Writes the low size bytes of value, least significant first; higher bits are dropped, so 0x12345
// with size 2 writes 0x45 0x23. bytes.at throws if the range runs past the end.
void putLe(Bytes& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.at(at + std::size_t(i)) = std::uint8_t(value >> (8 * i));
}

Bitmap24 readWrittenBmp(const std::string& path)
{
    const Bytes file = readBytes(path);
    // 54 bytes are the file header plus the BITMAPINFOHEADER; every field read below lies inside
    // them.
    if (file.size() < 54) {
        ADD_FAILURE() << path << " is too short for a BMP";
        return Bitmap24(0, 0);
    }
    const int width = int(readLe(file, 18, 4));
    const int height = int(readLe(file, 22, 4));
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes of pixels and a stride of
    // 12.
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(readLe(file, 2, 4), file.size()); // bfSize
    EXPECT_EQ(readLe(file, 6, 4), 0u);          // reserved
    EXPECT_EQ(readLe(file, 10, 4), 54u);        // bfOffBits
    EXPECT_EQ(readLe(file, 14, 4), 40u);        // BITMAPINFOHEADER
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0); // bottom-up
    EXPECT_EQ(readLe(file, 26, 2), 1u);  // planes
    EXPECT_EQ(readLe(file, 28, 2), 24u); // bits
    EXPECT_EQ(readLe(file, 30, 4), 0u);  // BI_RGB
    EXPECT_EQ(readLe(file, 34, 4), stride * std::size_t(height));
    EXPECT_EQ(readLe(file, 46, 4), 0u); // no palette
    // Only this check stops the read. It guarantees that the row loop stays inside the file, and
    // it also rejects zero or negative sizes, which the EXPECTs above only report.
    if (width <= 0 || height <= 0 || file.size() != 54 + stride * std::size_t(height)) {
        ADD_FAILURE() << path << " has a wrong size";
        return Bitmap24(0, 0);
    }
    Bitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first, so bitmap row y comes from file row height - 1 -
        // y.
        const std::uint8_t* row = file.data() + 54 + std::size_t(height - 1 - y) * stride;
        std::copy_n(row, std::size_t(width) * 3, bitmap.row(y));
        for (std::size_t pad = std::size_t(width) * 3; pad < stride; ++pad)
            EXPECT_EQ(row[pad], 0) << "padding of row " << y;
    }
    return bitmap;
}

// The same seed always gives the same pixels, because std::mt19937's sequence is fixed by the
// standard; each byte is the low 8 bits of one draw.
Bitmap24 randomBitmap(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Bitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        std::generate_n(bitmap.row(y), std::size_t(width) * 3, [&] { return std::uint8_t(random()); });
    return bitmap;
}

// Bytes are stored in B, G, R order, as in the BMP file and in Bitmap24's rows.
Bitmap24 solidBitmap(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    Bitmap24 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return bitmap;
}

namespace {

// Length of [a0, a1) within [b0, b1).
double overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

} // namespace

// Target pixel x covers source columns [x * sx, (x + 1) * sx), and each source pixel is weighted
// by its overlap area, then the sum is divided by the total area sx * sy. Example: 3 columns onto
// 2 gives sx = 1.5; target x = 1 takes column 1 with weight 0.5 and column 2 with weight 1,
// divided by 1.5.
std::vector<double> areaAverage(const Bitmap24& src, int width, int height)
{
    const double sx = double(src.width()) / width;
    const double sy = double(src.height()) / height;
    std::vector<double> out(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0};
            // std::min keeps v inside the source when rounding makes the ceiling of (y + 1) * sy
            // exceed its height.
            for (int v = int(std::floor(y * sy)); v < std::min(src.height(), int(std::ceil((y + 1) * sy))); ++v) {
                const double wy = overlap(y * sy, (y + 1) * sy, v, v + 1);
                for (int u = int(std::floor(x * sx)); u < std::min(src.width(), int(std::ceil((x + 1) * sx))); ++u) {
                    const double w = wy * overlap(x * sx, (x + 1) * sx, u, u + 1);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * src.row(v)[u * 3 + c];
                }
            }
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(y) * width + x) * 3 + c] = sum[c] / (sx * sy);
        }
    }
    return out;
}

// reference must hold width * height * 3 values in areaAverage's layout. Rounding exactly to the
// nearest value gives a difference of at most 0.5.
double largestDifference(const Bitmap24& bitmap, const std::vector<double>& reference)
{
    double largest = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int k = 0; k < bitmap.width() * 3; ++k)
            largest = std::max(largest,
                               std::abs(bitmap.row(y)[k] - reference[std::size_t(y) * bitmap.width() * 3 + k]));
    return largest;
}

namespace {

// DC scans first, luma and chroma apart (the chroma once together), then the
// AC bands and the refinements, each of one component.
constexpr jpeg_scan_info kLumaApart[] = {
    {1, {0}, 0, 0, 0, 1},    {1, {1}, 0, 0, 0, 1},  {1, {2}, 0, 0, 0, 1},  // DC
    {1, {0}, 1, 5, 0, 2},    {1, {2}, 1, 63, 0, 1}, {1, {1}, 1, 63, 0, 1}, // AC
    {1, {0}, 6, 63, 0, 2},   {1, {0}, 1, 63, 2, 1},                        // luma AC, refined
    {2, {1, 2}, 0, 0, 1, 0}, {1, {0}, 0, 0, 1, 0},                         // DC refined
    {1, {2}, 1, 63, 1, 0},   {1, {1}, 1, 63, 1, 0}, {1, {0}, 1, 63, 1, 0}, // AC refined
};

// LumaApart points cinfo at the static table, which outlives the compression. The unfinished
// script drops the table's last entry, the luma's AC refinement.
void setScans(jpeg_compress_struct& cinfo, ScanScript scans)
{
    if (scans == ScanScript::Library) {
        jpeg_simple_progression(&cinfo);
        return;
    }
    cinfo.scan_info = kLumaApart;
    cinfo.num_scans = int(std::size(kLumaApart)) - (scans == ScanScript::LumaApartUnfinished ? 1 : 0);
}

} // namespace

void writeJpeg(const std::string& path, const Bitmap24& pixels, JpegKind kind, int quality, const JpegLayout& layout)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(pixels.width());
    cinfo.image_height = JDIMENSION(pixels.height());
    const bool cmyk = kind == JpegKind::CmykAdobe || kind == JpegKind::CmykPlain || kind == JpegKind::Ycck;
    // Grey takes one component, the CMYK kinds take four, and colour takes three in
    // libjpeg-turbo's BGR order, the order of Bitmap24.
    cinfo.input_components = kind == JpegKind::Grey ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // This comes after jpeg_set_defaults, which resets the scan script.
    if (kind == JpegKind::Progressive)
        setScans(cinfo, layout.scans);
    if (kind == JpegKind::Ycck)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    if (kind == JpegKind::CmykPlain)
        cinfo.write_Adobe_marker = FALSE;
    // Only the luma's factors change here; the chroma keeps 1×1, so 1×1 luma is 4:4:4, and luma 2
    // across by 1 down is 4:2:2.
    if (layout.fullChroma)
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (layout.fullChromaRows)
        cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.restart_in_rows = layout.restartRows;
    cinfo.restart_interval = unsigned(layout.restartMcus);
    jpeg_start_compress(&cinfo, TRUE);
    // Four bytes per pixel are enough for CMYK; grey uses only the first width bytes.
    std::vector<JSAMPLE> row(std::size_t(pixels.width()) * 4);
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* in = pixels.row(y);
        // Colour kinds hand over the bitmap row as it is; the two branches below point rowPointer
        // at the converted buffer instead.
        JSAMPROW rowPointer = const_cast<JSAMPROW>(in);
        if (kind == JpegKind::Grey) {
            for (int x = 0; x < pixels.width(); ++x)
                row[std::size_t(x)] = in[x * 3 + 1];
            rowPointer = row.data();
        } else if (cmyk) {
            // Full black ink for none of the colour: C = 255 - R and so on, K = 0.
            // Adobe's files, and so every reader, store CMYK inverted.
            const bool inverted = kind != JpegKind::CmykPlain;
            for (int x = 0; x < pixels.width(); ++x) {
                // Pure red (B 0, G 0, R 255) gives the ink 0, 255, 255, 0, which the inverted
                // kinds store as 255, 0, 0, 255.
                const std::uint8_t ink[4] = {std::uint8_t(255 - in[x * 3 + 2]), std::uint8_t(255 - in[x * 3 + 1]),
                                             std::uint8_t(255 - in[x * 3]), 0};
                for (int c = 0; c < 4; ++c)
                    row[std::size_t(x) * 4 + std::size_t(c)] = inverted ? 255 - ink[c] : ink[c];
            }
            rowPointer = row.data();
        }
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    // Finishing writes the last data and end marker through the stdio destination, so it must come
    // before fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// Each segment's two-byte big-endian length counts itself but not its marker, hence the 2 added:
// FF E0 00 10 at offset 2 moves to 20. Past the SOS header, an 0xFF in entropy data is followed by
// a stuffed 0, so FF D0 to FF D7 can only be restart markers. The walk assumes each marker starts
// with 0xFF.
std::vector<std::size_t> restartMarkerOffsets(const Bytes& jpeg)
{
    // Segments from behind the start of image up to the scan's, then its data.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA)
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    if (at + 4 <= jpeg.size())
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    std::vector<std::size_t> offsets;
    for (; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] >= 0xD0 && jpeg[at + 1] <= 0xD7)
            offsets.push_back(at);
    }
    return offsets;
}

// eighths is libjpeg's scale numerator over 8: 4 gives half size. With jpeg_std_error, a fatal
// decoding error ends the process instead of failing the test.
Bitmap24 decodeJpeg(const std::string& path, int eighths)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ADD_FAILURE() << path;
        return Bitmap24(0, 0);
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = unsigned(eighths);
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    // output_width and output_height are known only after jpeg_start_decompress, with the scaling
    // applied.
    Bitmap24 bitmap(int(cinfo.output_width), int(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = bitmap.row(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return bitmap;
}

} // namespace kelvanor::test
