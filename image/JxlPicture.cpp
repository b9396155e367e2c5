// JPEG XL through libjxl, which decodes a picture whole, on as many threads
// as there are cores, and turns it upright itself.

#include "BackgroundWork.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"
#include "WholeFile.h"

#include <vector>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

namespace kelvanor {
namespace {

struct DecoderFree {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
struct RunnerFree {
    void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

class JxlFileDecoder : public RowDecoder {
public:
    // Only the runner and the decoder are made here, and either may come back null; readHeader
    // checks both before it uses them.
    explicit JxlFileDecoder(const std::string& path)
        : m_path(path), m_runner(JxlThreadParallelRunnerCreate(nullptr, std::size_t(usableCores()))),
          m_decoder(JxlDecoderCreate(nullptr))
    {
    }

    bool readHeader()
    {
        // Any failing step, from reading the file to handing its bytes over, marks the file
        // unreadable. m_bytes must stay alive after this, since the decoder reads from it until
        // decode releases it.
        if (!m_decoder || !m_runner || readWholeFile(m_path, m_bytes) != 0
            || JxlDecoderSetParallelRunner(m_decoder.get(), JxlThreadParallelRunner, m_runner.get()) != JXL_DEC_SUCCESS
            || JxlDecoderSubscribeEvents(m_decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS
            || JxlDecoderSetInput(m_decoder.get(), reinterpret_cast<const std::uint8_t*>(m_bytes.data()),
                                  m_bytes.size())
                   != JXL_DEC_SUCCESS)
            return false;
        // Closing the input tells libjxl it has the whole file, so data that ends early gives an
        // error instead of a request for more input.
        JxlDecoderCloseInput(m_decoder.get());
        JxlBasicInfo info;
        if (JxlDecoderProcessInput(m_decoder.get()) != JXL_DEC_BASIC_INFO
            || JxlDecoderGetBasicInfo(m_decoder.get(), &info) != JXL_DEC_SUCCESS)
            return false;
        // The sizes are as stored; the decoder turns the picture as it says.
        const bool swaps = info.orientation >= JXL_ORIENT_TRANSPOSE;
        // Orientations 5 to 8 swap the sides: a 4000 × 3000 stored picture with orientation 6
        // becomes 3000 × 4000 wide and high.
        m_width = int(swaps ? info.ysize : info.xsize);
        m_height = int(swaps ? info.xsize : info.ysize);
        m_alpha = info.alpha_bits > 0;
        // A zero side fails here, so decode never meets an empty picture.
        return m_width > 0 && m_height > 0;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    void decode(RowScaler& out) override
    {
        const std::uint32_t channels = m_alpha ? 4 : 3;
        // With alignment 0 rows are packed with no padding, so every row is exactly rowBytes long.
        const JxlPixelFormat format{channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        const std::size_t rowBytes = std::size_t(m_width) * channels;
        std::vector<std::uint8_t> pixels;
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(m_decoder.get());
            if (status == JXL_DEC_FULL_IMAGE)
                break; // the first frame; an animation's others are not needed
            // The decoder first asks for an output buffer and then reports the full image; any
            // other status, an error included, counts as damage.
            if (status != JXL_DEC_NEED_IMAGE_OUT_BUFFER || !setBuffer(format, rowBytes, pixels))
                throw damagedPictureError(m_path);
        }
        JxlDecoderReleaseInput(m_decoder.get());
        // Swapping with an empty string frees the file's memory before the rows go through the
        // scaler, which clear() would not do.
        std::string().swap(m_bytes);
        ColourRows(m_width, ColourRows::Rgb, m_alpha).push(out, pixels.data(), rowBytes, 0, m_height);
    }

private:
    bool setBuffer(const JxlPixelFormat& format, std::size_t rowBytes, std::vector<std::uint8_t>& pixels)
    {
        std::size_t size = 0;
        if (JxlDecoderImageOutBufferSize(m_decoder.get(), &format, &size) != JXL_DEC_SUCCESS
            || size != rowBytes * std::size_t(m_height))
            return false;
        pixels.resize(size);
        return JxlDecoderSetImageOutBuffer(m_decoder.get(), &format, pixels.data(), size) == JXL_DEC_SUCCESS;
    }

    std::string m_path;
    std::string m_bytes;
    std::unique_ptr<void, RunnerFree> m_runner;
    std::unique_ptr<JxlDecoder, DecoderFree> m_decoder; // destroyed before the runner it uses
    int m_width = 0;
    int m_height = 0;
    bool m_alpha = false;
};

} // namespace

std::unique_ptr<RowDecoder> openJxl(const std::string& path)
{
    return openWithHeader<JxlFileDecoder>(path);
}

} // namespace kelvanor
