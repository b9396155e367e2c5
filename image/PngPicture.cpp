// PNG through libpng, row by row: only an interlaced file, whose passes each
// touch the whole picture, is held whole. libpng reports errors through a
// callback that must not return; it jumps back to the setjmp of the call in
// progress, whose frame holds no object with a destructor.

#include "Files.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowDecoder.h"
#include "Scaler.h"

#include <csetjmp>
#include <vector>

#include <png.h>

namespace kelvanor {
namespace {

// This must not return; the jump lands at the setjmp of the libpng call in progress, and that
// method then returns false.
[[noreturn]] void jumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings are dropped, so decoding goes on past them.
void ignoreWarning(png_structp, png_const_charp) {}

// A short read raises a libpng error, so a file that ends early fails the current call through the
// jump.
void readFromFile(png_structp png, png_bytep data, std::size_t size)
{
    auto* file = static_cast<InputFile*>(png_get_io_ptr(png));
    if (file->read(data, std::int64_t(size)) != std::int64_t(size))
        png_error(png, "early end");
}

class PngDecoder : public RowDecoder {
public:
    explicit PngDecoder(const std::string& path) : m_path(path), m_file(path) {}
    ~PngDecoder() override { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    // Copying is removed because the destructor frees libpng structures that only one object may
    // own.
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    bool readHeader()
    {
        if (!m_file.isOpen())
            return false;
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
        if (!m_png || !(m_info = png_create_info_struct(m_png)))
            return false;
        // Each method that calls into libpng sets its own jump target, because the jump must land
        // in a frame that is still running.
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_set_read_fn(m_png, &m_file, readFromFile);
        // Our own bounds decide; libpng's would refuse some sides we take.
        png_set_user_limits(m_png, 0x7fffffff, 0x7fffffff);
        png_read_info(m_png, m_info);
        m_width = int(png_get_image_width(m_png, m_info));
        m_height = int(png_get_image_height(m_png, m_info));
        return true;
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    void decode(RowScaler& out) override
    {
        // The transforms must be set before png_get_rowbytes and png_get_channels, so that both
        // describe the 8-bit output.
        if (!prepare())
            throw damagedPictureError(m_path);
        const std::size_t rowBytes = png_get_rowbytes(m_png, m_info);
        ColourRows colours(m_width, ColourRows::Bgr, png_get_channels(m_png, m_info) == 4);
        // For an interlaced file every pass touches all rows, so png_read_image fills the held
        // rows and they are pushed in one call.
        if (m_passes > 1) {
            m_rows.resize(rowBytes * std::size_t(m_height));
            m_rowPointers.resize(std::size_t(m_height));
            for (int y = 0; y < m_height; ++y)
                m_rowPointers[std::size_t(y)] = m_rows.data() + rowBytes * std::size_t(y);
            if (!readWhole())
                throw damagedPictureError(m_path);
            colours.push(out, m_rows.data(), rowBytes, 0, m_height);
            return;
        }
        // A single row buffer is reused, and each row is pushed on as soon as it is read.
        m_rows.resize(rowBytes);
        for (int y = 0; y < m_height; ++y) {
            if (!readRow())
                throw damagedPictureError(m_path);
            colours.push(out, m_rows.data(), rowBytes, 0, 1);
        }
    }

private:
    // 8-bit BGR or BGRA whatever the file holds.
    bool prepare()
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        const int type = png_get_color_type(m_png, m_info);
        // The steps below bring palette, low-depth grey, tRNS transparency and 16-bit samples to
        // 8-bit colour, then swap to BGR, so the result has 3 channels, or 4 with alpha.
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(m_png);
        if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(m_png, m_info) < 8)
            png_set_expand_gray_1_2_4_to_8(m_png);
        if (png_get_valid(m_png, m_info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(m_png);
        png_set_scale_16(m_png);
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(m_png);
        png_set_bgr(m_png);
        // This returns 7 for an Adam7-interlaced file and 1 otherwise, which chooses the path
        // taken in decode.
        m_passes = png_set_interlace_handling(m_png);
        // This applies the transforms to m_info, so the row size read afterwards matches the
        // output.
        png_read_update_info(m_png, m_info);
        return true;
    }

    bool readRow()
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_row(m_png, m_rows.data(), nullptr);
        return true;
    }

    bool readWhole()
    {
        if (setjmp(png_jmpbuf(m_png)))
            return false;
        png_read_image(m_png, m_rowPointers.data());
        return true;
    }

    std::string m_path;
    InputFile m_file;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_passes = 1;
    std::vector<std::uint8_t> m_rows;
    std::vector<png_bytep> m_rowPointers;
};

} // namespace

std::unique_ptr<RowDecoder> openPng(const std::string& path)
{
    return openWithHeader<PngDecoder>(path);
}

} // namespace kelvanor
