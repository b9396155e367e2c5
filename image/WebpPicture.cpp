// WebP through libwebp. A still picture is decoded incrementally into a
// whole-picture buffer, its finished rows handed on as they come, so that
// scaling runs beside decoding; an animation goes through the demuxer, which
// composes the first frame onto the canvas.

#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"
#include "WholeFile.h"

#include <algorithm>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace kelvanor {
namespace {

// Decodes a WebP file held wholly in memory and hands its rows on as BGR rows, with alpha passed
// along when the header reports it.
class WebpDecoder : public RowDecoder {
public:
    explicit WebpDecoder(const std::string& path) : m_path(path) {}

    // Reads the whole file into m_bytes first. It returns false when the read fails, the features
    // cannot be parsed or either size is zero or less.
    bool readHeader()
    {
        if (readWholeFile(m_path, m_bytes) != 0)
            return false;
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(data(), m_bytes.size(), &features) != VP8_STATUS_OK)
            return false;
        m_width = features.width;
        m_height = features.height;
        m_animated = features.has_animation;
        m_alpha = features.has_alpha;
        return m_width > 0 && m_height > 0;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    // A still picture is fed to the incremental decoder in growing prefixes of m_bytes. After each
    // step, the rows finished since the last step, [pushed, done), go to the scaler.
    void decode(RowScaler& out) override
    {
        if (m_animated)
            return decodeFirstFrame(out);
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            throw damagedPictureError(m_path);
        // With alpha the output is BGRA, and ColourRows is told so by m_alpha.
        config.output.colorspace = m_alpha ? MODE_BGRA : MODE_BGR;
        const std::unique_ptr<WebPDecBuffer, void (*)(WebPDecBuffer*)> buffer(&config.output, WebPFreeDecBuffer);
        // The decoder is declared after the buffer, so it is deleted before WebPFreeDecBuffer
        // releases the output it writes into.
        const std::unique_ptr<WebPIDecoder, void (*)(WebPIDecoder*)> decoder(WebPIDecode(nullptr, 0, &config),
                                                                           WebPIDelete);
        if (!decoder)
            throw damagedPictureError(m_path);
        constexpr std::size_t kStep = 64 * 1024;
        ColourRows colours(m_width, ColourRows::Bgr, m_alpha);
        int pushed = 0;
        // Each pass hands over the whole prefix decoded so far, 64 KiB longer. A 150 KiB file
        // gives prefixes of 64, 128 and 150 KiB.
        for (std::size_t given = 0; given < m_bytes.size();) {
            given = std::min(m_bytes.size(), given + kStep);
            const VP8StatusCode status = WebPIUpdate(decoder.get(), data(), given);
            if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
                throw damagedPictureError(m_path);
            int done = 0, width = 0, height = 0, stride = 0;
            const std::uint8_t* pixels = WebPIDecGetRGB(decoder.get(), &done, &width, &height, &stride);
            if (!pixels)
                continue; // the header is not through yet
            // The decoded size must match the header's, since the scaler was built for those
            // sizes.
            if (width != m_width || height != m_height)
                throw damagedPictureError(m_path);
            colours.push(out, pixels, std::size_t(stride), pushed, done);
            pushed = done;
        }
        // If the bytes run out before every row is finished, the picture counts as damaged.
        if (pushed != m_height)
            throw damagedPictureError(m_path);
    }

private:
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(m_bytes.data()); }

    // The demuxer composes the first frame onto a canvas of the header's size. That canvas is
    // always BGRA with no row padding, so its stride is width * 4. The whole canvas is pushed in
    // one call.
    void decodeFirstFrame(RowScaler& out)
    {
        const WebPData data{this->data(), m_bytes.size()};
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            throw damagedPictureError(m_path);
        options.color_mode = MODE_BGRA;
        options.use_threads = 0;
        const std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
            WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
        WebPAnimInfo info;
        std::uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || int(info.canvas_width) != m_width
            || int(info.canvas_height) != m_height || !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
            throw damagedPictureError(m_path);
        ColourRows(m_width, ColourRows::Bgr, true).push(out, canvas, std::size_t(m_width) * 4, 0, m_height);
    }

    std::string m_path;
    std::string m_bytes;
    int m_width = 0;
    int m_height = 0;
    bool m_animated = false;
    bool m_alpha = false;
};

} // namespace

std::unique_ptr<RowDecoder> openWebp(const std::string& path)
{
    return openWithHeader<WebpDecoder>(path);
}

} // namespace kelvanor
