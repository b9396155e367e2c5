// A Picture of any kind beside JPEG: its decoder's rows are converted and
// handed on on a thread of their own while the calling thread scales them.

#include "Files.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "RowPipeline.h"
#include "Scaler.h"
#include "UprightRender.h"

#include <algorithm>
#include <cstring>

namespace kelvanor {
namespace {

// The scaling side stopped: the decoder is to stop too.
struct ScalingStopped {};

// Rows of a decoder into the batches of the pipeline.
class BatchFeed : public RowScaler {
public:
    // Copies decoder rows into pipeline batches, taking an empty batch from the queue when none is
    // held and handing it on once kRowsPerBatch rows are in it.
    explicit BatchFeed(BatchQueue& queue, std::size_t rowBytes) : m_queue(queue), m_rowBytes(rowBytes) {}
    // Hands on a partly filled last batch, also when the decoder leaves by an exception.
    ~BatchFeed() override { flush(); }

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // No empty batch means the scaling side has stopped; the throw unwinds the decoder out
            // of decode().
            if (!m_batch && !(m_batch = m_queue.nextEmpty()))
                throw ScalingStopped();
            std::memcpy(m_batch->rows[std::size_t(m_filled)], rows[i], m_rowBytes);
            if (++m_filled == kRowsPerBatch)
                flush();
        }
    }

    void flush()
    {
        // The batch is passed on with the number of rows actually filled.
        if (m_batch)
            m_queue.pushFilled(m_filled);
        m_batch = nullptr;
        m_filled = 0;
    }

private:
    BatchQueue& m_queue;
    std::size_t m_rowBytes;
    RowBatch* m_batch = nullptr;
    int m_filled = 0;
};

class DecodedPicture : public Picture {
public:
    DecodedPicture(std::string path, std::unique_ptr<RowDecoder> decoder)
        : m_path(std::move(path)), m_decoder(std::move(decoder))
    {
    }

    int width() const override { return m_decoder->width(); }
    int height() const override { return m_decoder->height(); }
    Orientation orientation() const override { return m_decoder->orientation(); }

    DecoderSplit renderTo(const std::string& outPath, int targetWidth, int targetHeight, std::stop_token stop, Decoders,
                          PictureFit fit) override
    {
        // The size is checked before any decoding starts.
        checkPictureSize(m_path, width(), height());
        return renderUpright(outPath, targetWidth, targetHeight, width(), height(), orientation(), fit,
                             [&](RowSink& placed, const Placement& placement) {
                                 const PixelRect& part = placement.source;
                                 // The scaler takes only the placement's source part, scaled to
                                 // the target size; feedPart passes it just the rows and columns
                                 // of that part out of the full picture.
                                 const auto scaler = feedPart(
                                     makeScaler({part.width, part.height, RowOrder::TopDown}, placed,
                                                placement.target.width, placement.target.height, Stretch::Halftone,
                                                std::move(stop)),
                                     {width(), height(), RowOrder::TopDown}, part);
                                 decodeInto(*scaler);
                                 // Closed first: Windows cannot put the new file in place of one still open.
                                 m_decoder.reset();
                                 return DecoderSplit::OneDecoder;
                             });
    }

    Bitmap24 decodeScaled(int eighths) override
    {
        checkPictureSize(m_path, width(), height());
        // Each side is rounded up: width 1001 at 3 eighths gives (3003 + 7) / 8 = 376. The sum is
        // taken in long long so that large sides cannot overflow int.
        const auto side = [eighths](int full) { return int((static_cast<long long>(full) * eighths + 7) / 8); };
        Bitmap24 bitmap(side(width()), side(height()));
        const auto scaler = makeScaler({width(), height(), RowOrder::TopDown}, bitmap, bitmap.width(),
                                       bitmap.height(), Stretch::Halftone);
        decodeInto(*scaler);
        return bitmap;
    }

private:
    void decodeInto(RowScaler& scaler)
    {
        const std::size_t rowBytes = std::size_t(width()) * 3;
        // The lambda runs the decoder, and the scaler receives the batches it fills. The feed is
        // destroyed when the lambda ends, so its last batch is pushed either way.
        pipeRows(rowBytes, scaler, [&](BatchQueue& queue) {
            BatchFeed feed(queue, rowBytes);
            try {
                m_decoder->decode(feed);
            } catch (const ScalingStopped&) {
                // Any other exception from the decoder passes on out of the lambda.
                return; // the scaler's own error is rethrown
            }
        });
    }

    std::string m_path;
    std::unique_ptr<RowDecoder> m_decoder;
};

} // namespace

ColourRows::ColourRows(int width, Order order, bool alpha)
    : m_width(width), m_order(order), m_alpha(alpha), m_bgr(std::size_t(width) * 3)
{
}

void ColourRows::push(RowScaler& out, const std::uint8_t* pixels, std::size_t stride, int first, int end)
{
    // With alpha each pixel takes 4 bytes, otherwise 3.
    const int step = m_alpha ? 4 : 3;
    // Red sits at byte 0 for Rgb and at byte 2 for Bgr, and blue sits at the other end, 2 - red.
    const int red = m_order == Rgb ? 0 : 2;
    for (int y = first; y < end; ++y) {
        const std::uint8_t* in = pixels + stride * std::size_t(y);
        // BGR rows without alpha are already in the scaler's form and go on without a copy.
        if (m_order == Bgr && !m_alpha) {
            out.pushRow(in);
            continue;
        }
        std::uint8_t* bgr = m_bgr.data();
        for (int x = 0; x < m_width; ++x, in += step, bgr += 3) {
            if (!m_alpha) {
                bgr[0] = in[2 - red];
                bgr[1] = in[1];
                bgr[2] = in[red];
                continue;
            }
            const unsigned alpha = in[3];
            // The colour is weighted by alpha over black, with rounding: 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100.
            bgr[0] = std::uint8_t((in[2 - red] * alpha + 127) / 255);
            bgr[1] = std::uint8_t((in[1] * alpha + 127) / 255);
            bgr[2] = std::uint8_t((in[red] * alpha + 127) / 255);
        }
        out.pushRow(m_bgr.data());
    }
}

std::unique_ptr<Picture> Picture::open(const std::string& path)
{
    // A path whose kind is not recognised is tried as JPEG.
    const PictureKind kind = pictureKind(path).value_or(PictureKind::Jpeg);
    if (kind == PictureKind::Jpeg || kind == PictureKind::Bmp)
        return JpegPicture::open(path);
    std::unique_ptr<RowDecoder> decoder = openDecoder(kind, path);
    // open() answers a decoder that cannot be made with nullptr, while read() throws.
    if (!decoder)
        return nullptr;
    return std::make_unique<DecodedPicture>(path, std::move(decoder));
}

std::unique_ptr<Picture> Picture::read(const std::string& path)
{
    const PictureKind kind = pictureKind(path).value_or(PictureKind::Jpeg);
    if (kind == PictureKind::Jpeg || kind == PictureKind::Bmp)
        return JpegPicture::read(path);
    // A file that cannot be opened is reported as such, before a decoder's refusal is taken as a
    // damaged picture.
    if (!InputFile(path).isOpen())
        throw fileOpenError(path);
    std::unique_ptr<RowDecoder> decoder = openDecoder(kind, path);
    if (!decoder)
        throw damagedPictureError(path);
    return std::make_unique<DecodedPicture>(path, std::move(decoder));
}

} // namespace kelvanor
