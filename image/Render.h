#pragma once
// The rendering path of a wallpaper change: load a picture, scale it to the
// target size and write it as an uncompressed 24-bit BMP. The output is written
// to a temporary file in the same folder and renamed over the target, so a
// failed render never leaves a half-written file, and a picture may be rendered
// onto its own path.

#include "Bitmap24.h"
#include "Error.h"
#include "Orientation.h"
#include "Placement.h"

#include <exception>
#include <memory>
#include <stop_token>
#include <string>

namespace kelvanor {

enum class Stretch { Plain, Halftone };

// A render whose stop was asked for ends with this; its output stays unwritten.
class RenderCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "render cancelled"; }
};

// How a render shared its decoding out: one decoder, a second one for the
// lower band that skips over the rows above it or begins at a restart marker,
// or one decoder for the luma and one for the chroma.
enum class DecoderSplit { OneDecoder, SkipToBand, StartAtMarker, LumaAndChroma };

// How many decoders a render may share its decoding out to: one; two where
// this file and the cores make the second one pay; or two wherever the file
// allows, for comparisons and for checking the split itself.
enum class Decoders { One, WhereTheyPay, WherePossible };

// A picture file whose header has been read; decoding happens in renderTo or
// decodeScaled.
class Picture {
public:
    // A picture of any kind but BMP, decoded as its name's extension says (a
    // name of no known kind as JPEG). nullptr when the file cannot be opened or
    // its header cannot be read, or the system has no decoder for its kind.
    static std::unique_ptr<Picture> open(const std::string& path);
    // The same, but throws fileOpenError(path), jpegError(code) or
    // damagedPictureError(path) instead.
    static std::unique_ptr<Picture> read(const std::string& path);
    virtual ~Picture() = default;

    // The size as stored in the file, and how it is to be turned upright.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual Orientation orientation() const = 0;
    // Decodes at full size, area-averages onto width x height as the fit
    // lays it out, turned upright as its orientation says, and writes the BMP.
    // Throws kelvanor::Error: jpegError(code) or damagedPictureError(path) for
    // damaged data, fileCreateError(outPath) when the output cannot be
    // written, and the size errors below. Call it once: the decoder reads the
    // file through once. A picture too large for the decoder's memory bound
    // is refused with pictureTooLargeError as well. When stop is asked for,
    // the render ends soon with RenderCancelled. A large single-scan JPEG, or
    // a progressive one whose luma and chroma scans are apart, may be decoded
    // by two decoders at once, as decoders says.
    virtual DecoderSplit renderTo(const std::string& outPath, int width, int height, std::stop_token stop = {},
                                  Decoders decoders = Decoders::WhereTheyPay,
                                  PictureFit fit = PictureFit::Stretch) = 0;
    // Decodes the whole file at eighths / 8 of the full size (1 to 8, sides
    // rounded up; a JPEG through libjpeg's DCT scaling) into a bitmap, as
    // stored. Errors as renderTo; call one of the two once.
    virtual Bitmap24 decodeScaled(int eighths) = 0;
};

class JpegPicture : public Picture {
public:
    // Reads the file and its header. nullptr when the file cannot be opened or
    // holds no JPEG header (the caller then moves on to another picture).
    static std::unique_ptr<JpegPicture> open(const std::string& path);
    // The same, but throws fileOpenError(path) or jpegError(code) instead.
    static std::unique_ptr<JpegPicture> read(const std::string& path);
};

// Why Picture::open gave nullptr where the system lacks the decoder of the
// picture's kind: a German note naming what to install. Empty otherwise.
std::string missingDecoderNote(const std::string& path);

// Loads a BMP file, scales it with the given stretch as the fit lays it out
// and writes the BMP.
// Throws fileOpenError(inPath), invalidBitmapError(), fileCreateError(outPath)
// and the size errors below; RenderCancelled as renderTo.
void renderBmp(const std::string& inPath, const std::string& outPath, int width, int height, Stretch stretch,
               std::stop_token stop = {}, PictureFit fit = PictureFit::Stretch);

// Pictures and targets beyond these bounds are refused before anything is
// allocated: a header may claim any size, and no wallpaper needs more.
constexpr int kMaxPictureSide = 65535;
constexpr long long kMaxPicturePixels = 1LL << 28;

// "Das Bild %s ist mit %d × %d Bildpunkten zu groß": a picture or target beyond the bounds.
Error pictureTooLargeError(const std::string& path, long long width, long long height);
// "Das Bild %s ist beschädigt oder lässt sich nicht lesen": damaged data of a picture other than JPEG.
Error damagedPictureError(const std::string& path);
// "Die Bildgröße %d × %d ist ungültig": a target size that is not positive.
Error invalidSizeError(long long width, long long height);

} // namespace kelvanor
