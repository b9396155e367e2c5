#pragma once
// Fixtures for the picture tests: files in a temporary folder, an independent
// reader of the written BMP, a JPEG writer and decoder on libjpeg, and the
// area average computed directly from its definition.

#include "image/Bitmap24.h"

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvanor::test {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
    std::string path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    // Names of everything in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    QTemporaryDir m_dir;
};

void writeBytes(const std::string& path, const Bytes& bytes);
Bytes readBytes(const std::string& path);

std::uint32_t readLe(const Bytes& bytes, std::size_t at, int size);
void putLe(Bytes& bytes, std::size_t at, std::uint32_t value, int size);

// Reads a file as the wallpaper BMP must be (54-byte header, BITMAPINFOHEADER,
// 24 bits, uncompressed, bottom-up, rows padded to 4 bytes with zeros); any
// other layout fails the current test.
Bitmap24 readWrittenBmp(const std::string& path);

Bitmap24 randomBitmap(int width, int height, unsigned seed);
Bitmap24 solidBitmap(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r);

// The exact area average of src under each target pixel, in double, unrounded:
// value (x, y, channel) at [(y * width + x) * 3 + channel].
std::vector<double> areaAverage(const Bitmap24& src, int width, int height);

// Largest difference between a bitmap and unrounded reference values.
double largestDifference(const Bitmap24& bitmap, const std::vector<double>& reference);

enum class JpegKind { Baseline, Progressive, Grey, CmykAdobe, CmykPlain, Ycck };

// The scans of a progressive colour JPEG.
enum class ScanScript {
    Library,             // libjpeg's own, whose DC scans hold all components at once
    LumaApart,           // no scan holds the luma together with chroma
    LumaApartUnfinished, // the same without the luma's last refinement
};

// How the data of a colour JPEG is laid out beyond its kind.
struct JpegLayout {
    bool fullChroma = false;     // 4:4:4; otherwise libjpeg's 4:2:0
    int restartRows = 0;         // a restart marker every that many MCU rows; 0: none
    int restartMcus = 0;         // or every that many MCUs, wherever that falls
    bool fullChromaRows = false; // 4:2:2: the chroma halved across only
    ScanScript scans = ScanScript::Library; // for a progressive kind
};

// Writes pixels (BGR) as a JPEG of the given kind at the given quality.
void writeJpeg(const std::string& path, const Bitmap24& pixels, JpegKind kind, int quality = 95,
               const JpegLayout& layout = {});
// Where the restart markers (0xFF 0xD0 to 0xD7) of a single-scan file begin.
std::vector<std::size_t> restartMarkerOffsets(const Bytes& jpeg);
// Decodes a JPEG at eighths / 8 of its size (full size by default), one row at
// a time, with libjpeg's own colour conversion (not for CMYK files).
Bitmap24 decodeJpeg(const std::string& path, int eighths = 8);

} // namespace kelvanor::test
