// AVIF through libavif, which decodes AV1 through dav1d on as many threads as
// there are cores. The picture is decoded whole as YUV and converted to
// colours a band of rows at a time; the file's crop (clap) is cut from the
// rows here, and its rotation and mirror (irot, imir) become the orientation
// that the render turns the target by.

#include "BackgroundWork.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"

#include <algorithm>
#include <array>
#include <vector>

#include <avif/avif.h>

namespace kelvanor {
namespace {

struct DecoderFree {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
struct ImageFree {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};

// The turn a file's irot (quarter turns counter-clockwise) and then imir
// (none, top and bottom exchanged, left and right exchanged) make together.
constexpr std::array<std::array<Orientation, 3>, 4> kTurns{{
    {Orientation::AsStored, Orientation::Flipped, Orientation::Mirrored},
    {Orientation::TurnedLeft, Orientation::Transposed, Orientation::Transverse},
    {Orientation::Turned180, Orientation::Mirrored, Orientation::Flipped},
    {Orientation::TurnedRight, Orientation::Transverse, Orientation::Transposed},
}};

class AvifFileDecoder : public RowDecoder {
public:
    explicit AvifFileDecoder(const std::string& path) : m_path(path), m_decoder(avifDecoderCreate()) {}

    bool readHeader()
    {
        if (!m_decoder)
            return false;
        m_decoder->maxThreads = usableCores();
        if (avifDecoderSetIOFile(m_decoder.get(), m_path.c_str()) != AVIF_RESULT_OK
            || avifDecoderParse(m_decoder.get()) != AVIF_RESULT_OK)
            return false;
        const avifImage* image = m_decoder->image;
        m_crop = {0, 0, image->width, image->height};
        avifDiagnostics diagnostics;
        if ((image->transformFlags & AVIF_TRANSFORM_CLAP)
            && !avifCropRectConvertCleanApertureBox(&m_crop, &image->clap, image->width, image->height,
                                                    image->yuvFormat, &diagnostics))
            return false;
        const unsigned turns = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle & 3 : 0;
        const unsigned mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? 1 + (image->imir.mode & 1) : 0;
        m_orientation = kTurns[turns][mirror];
        return width() > 0 && height() > 0;
    }

    int width() const override { return int(std::min<std::uint32_t>(m_crop.width, 0x7fffffff)); }
    int height() const override { return int(std::min<std::uint32_t>(m_crop.height, 0x7fffffff)); }
    Orientation orientation() const override { return m_orientation; }

    void decode(RowScaler& out) override
    {
        const std::uint32_t storedWidth = m_decoder->image->width, storedHeight = m_decoder->image->height;
        checkPictureSize(m_path, storedWidth, storedHeight);
        if (avifDecoderNextImage(m_decoder.get()) != AVIF_RESULT_OK || m_decoder->image->width != storedWidth
            || m_decoder->image->height != storedHeight)
            throw damagedPictureError(m_path);
        const avifImage* image = m_decoder->image;
        const bool alpha = image->alphaPlane != nullptr;
        const std::unique_ptr<avifImage, ImageFree> band(avifImageCreateEmpty());
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, image);
        rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
        rgb.depth = 8;
        rgb.width = m_crop.width;
        rgb.rowBytes = m_crop.width * (alpha ? 4 : 3);
        // Even, so that every band begins on a row of 4:2:0 chroma.
        constexpr std::uint32_t kBandRows = 16;
        std::vector<std::uint8_t> pixels(std::size_t(rgb.rowBytes) * kBandRows);
        ColourRows colours(width(), ColourRows::Bgr, alpha);
        rgb.pixels = pixels.data();
        for (std::uint32_t y = 0; y < m_crop.height; y += kBandRows) {
            const avifCropRect rect{m_crop.x, m_crop.y + y, m_crop.width, std::min(kBandRows, m_crop.height - y)};
            rgb.height = rect.height;
            if (!band || avifImageSetViewRect(band.get(), image, &rect) != AVIF_RESULT_OK
                || avifImageYUVToRGB(band.get(), &rgb) != AVIF_RESULT_OK)
                throw damagedPictureError(m_path);
            colours.push(out, pixels.data(), rgb.rowBytes, 0, int(rect.height));
        }
    }

private:
    std::string m_path;
    std::unique_ptr<avifDecoder, DecoderFree> m_decoder;
    avifCropRect m_crop{};
    Orientation m_orientation = Orientation::AsStored;
};

} // namespace

std::unique_ptr<RowDecoder> openAvif(const std::string& path)
{
    return openWithHeader<AvifFileDecoder>(path);
}

} // namespace kelvanor
