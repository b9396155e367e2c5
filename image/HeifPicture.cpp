// HEIC and HEIF through libheif, which decodes HEVC through libde265. It
// decodes the picture whole and applies the file's rotation, mirror and crop
// itself. (AVIF goes through libavif, whose AV1 decoding is several times
// faster than libheif's.)

#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"

#include <libheif/heif.h>

namespace kelvanor {
namespace {

// Deleter that calls a libheif free or release function, so each libheif object below is released
// when its unique_ptr leaves scope, including on a throw.
template <typename T, void (*Free)(T*)>
struct Freed {
    void operator()(T* object) const { Free(object); }
};
using Context = std::unique_ptr<heif_context, Freed<heif_context, heif_context_free>>;
using Handle = std::unique_ptr<heif_image_handle, Freed<const heif_image_handle, heif_image_handle_release>>;
using Image = std::unique_ptr<heif_image, Freed<const heif_image, heif_image_release>>;
using Options = std::unique_ptr<heif_decoding_options, Freed<heif_decoding_options, heif_decoding_options_free>>;

// readHeader must succeed before width, height or decode are called, since all of them read
// m_handle.
class HeifDecoder : public RowDecoder {
public:
    explicit HeifDecoder(const std::string& path) : m_path(path), m_context(heif_context_alloc()) {}

    bool readHeader()
    {
        heif_image_handle* handle = nullptr;
        // A null context, an unreadable file or no primary image counts as a failed header;
        // m_handle then stays unset.
        if (!m_context || heif_context_read_from_file(m_context.get(), m_path.c_str(), nullptr).code != heif_error_Ok
            || heif_context_get_primary_image_handle(m_context.get(), &handle).code != heif_error_Ok)
            return false;
        m_handle.reset(handle);
        // A picture of zero or negative size is refused here too.
        return width() > 0 && height() > 0;
    }

    int width() const override { return heif_image_handle_get_width(m_handle.get()); }
    int height() const override { return heif_image_handle_get_height(m_handle.get()); }

    void decode(RowScaler& out) override
    {
        // Decoded at its stored size, before a turn or crop.
        checkPictureSize(m_path, heif_image_handle_get_ispe_width(m_handle.get()),
                         heif_image_handle_get_ispe_height(m_handle.get()));
        // The same flag picks RGBA or RGB for libheif and the layout given to ColourRows below, so
        // the two always agree.
        const bool alpha = heif_image_handle_has_alpha_channel(m_handle.get());
        const Options options(heif_decoding_options_alloc());
        // Deeper samples come out as 8 bits a channel, one byte each in the interleaved plane.
        options->convert_hdr_to_8bit = 1;
        heif_image* decoded = nullptr;
        if (heif_decode_image(m_handle.get(), &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
                .code
            != heif_error_Ok)
            throw damagedPictureError(m_path);
        // Owned from here on, so it is released on the throws below as well.
        const Image image(decoded);
        int stride = 0;
        const std::uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        // A missing plane, or a size other than the handle's, is taken as damage because the rows
        // are pushed with width() and height().
        if (!pixels || heif_image_get_width(image.get(), heif_channel_interleaved) != width()
            || heif_image_get_height(image.get(), heif_channel_interleaved) != height())
            throw damagedPictureError(m_path);
        // Rows are stepped by libheif's stride, which can exceed the packed row width.
        ColourRows(width(), ColourRows::Rgb, alpha).push(out, pixels, std::size_t(stride), 0, height());
    }

private:
    std::string m_path;
    Context m_context;
    Handle m_handle;
};

} // namespace

std::unique_ptr<RowDecoder> openHeif(const std::string& path)
{
    return openWithHeader<HeifDecoder>(path);
}

} // namespace kelvanor
