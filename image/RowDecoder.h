#pragma once
// The decoders of the kinds beside JPEG and BMP: each reads its header when
// opened and then hands its rows, top-down, to a scaler. One file per kind
// (on Windows one for all, through the system's imaging component);
// DecodedPicture.cpp makes a Picture of any of them.

#include "Orientation.h"
#include "PictureKinds.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvanor {

class RowScaler;

class RowDecoder {
public:
    virtual ~RowDecoder() = default;
    // The size of the rows decode gives, and how they are to be turned
    // upright (where the library does not turn them itself).
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual Orientation orientation() const { return Orientation::AsStored; }
    // Decodes the picture, transparent parts over black, and pushes its rows
    // as 3 bytes a pixel in BGR order into out, top-down. Throws
    // damagedPictureError for damaged data and whatever out throws. Call once,
    // after the size has been checked against the bounds.
    virtual void decode(RowScaler& out) = 0;
};

// Reads the file's header. nullptr when the file cannot be opened or holds no
// readable header of that kind, or the system cannot decode the kind.
std::unique_ptr<RowDecoder> openDecoder(PictureKind kind, const std::string& path);

// The decoder of each kind on Linux, as openDecoder.
std::unique_ptr<RowDecoder> openPng(const std::string& path);
std::unique_ptr<RowDecoder> openWebp(const std::string& path);
std::unique_ptr<RowDecoder> openAvif(const std::string& path);
std::unique_ptr<RowDecoder> openHeif(const std::string& path);
std::unique_ptr<RowDecoder> openJxl(const std::string& path);

// RGBA or BGRA (straight alpha) to 3 bytes a pixel over black, in the same order.
void dropAlphaOverBlack(const std::uint8_t* in, std::uint8_t* out, int width);
// RGB to BGR, or back.
void swapRedBlue(const std::uint8_t* in, std::uint8_t* out, int width);

} // namespace kelvanor
