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
#include <vector>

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

// Opens a decoder of type Decoder, made from the path, by reading its header.
template <typename Decoder>
std::unique_ptr<RowDecoder> openWithHeader(const std::string& path)
{
    auto decoder = std::make_unique<Decoder>(path);
    if (!decoder->readHeader())
        return nullptr;
    return decoder;
}

// A library's rows of 8-bit pixels, with or without a straight alpha after
// the colours, in RGB or BGR order, handed on as BGR over black.
class ColourRows {
public:
    enum Order { Rgb, Bgr };
    ColourRows(int width, Order order, bool alpha);
    // Rows [first, end) of pixels whose rows lie stride bytes apart.
    void push(RowScaler& out, const std::uint8_t* pixels, std::size_t stride, int first, int end);

private:
    int m_width;
    Order m_order;
    bool m_alpha;
    std::vector<std::uint8_t> m_bgr;
};

} // namespace kelvanor
