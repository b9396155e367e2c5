// The decoders of the kinds beside JPEG and BMP on Linux: Debian's library of each.

#include "Render.h"
#include "RowDecoder.h"

namespace kelvanor {

std::unique_ptr<RowDecoder> openDecoder(PictureKind kind, const std::string& path)
{
    switch (kind) {
    case PictureKind::Png:
        return openPng(path);
    case PictureKind::WebP:
        return openWebp(path);
    case PictureKind::Avif:
        return openAvif(path);
    case PictureKind::Heif:
        return openHeif(path);
    case PictureKind::Jxl:
        return openJxl(path);
    case PictureKind::Bmp:
    case PictureKind::Jpeg:
        break;
    }
    return nullptr;
}

// Debian's libraries are always there.
std::string missingDecoderNote(const std::string&) { return {}; }

} // namespace kelvanor
