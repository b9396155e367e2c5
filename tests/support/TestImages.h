#pragma once
// Small picture fixtures written at test time.

#include <string>

namespace kelvanor::test {

struct Rgb {
    unsigned char r, g, b;
};

// A baseline JPEG of one colour.
void writeSolidJpeg(const std::string& path, int width, int height, Rgb colour, int quality = 95);
// A baseline JPEG of pseudo-random pixels: nearly all of its bytes are picture data.
void writeNoiseJpeg(const std::string& path, int width, int height);

// A 24-bit uncompressed BMP of one colour.
void writeSolidBmp(const std::string& path, int width, int height, Rgb colour);

// Reads the size and the pixel at (x, y) of a 24-bit uncompressed BMP
// (bottom-up), as the wallpaper file is written. Returns false when the file is
// not such a BMP.
bool readBmp24Pixel(const std::string& path, int x, int y, int& width, int& height, Rgb& pixel);

} // namespace kelvanor::test
