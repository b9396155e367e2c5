// JPEG decoding through the IJG API of libjpeg-turbo. libjpeg reports errors
// through a callback that must not return; it jumps back to the setjmp of the
// call in progress, whose frame holds no object with a destructor, and the
// error number becomes a kelvanor::Error there. The rows are decoded on a
// thread of their own while the calling thread scales them; the jump never
// leaves the decoding thread.

#include "BmpWriter.h"
#include "Files.h"
#include "PictureSize.h"
#include "Render.h"
#include "RowPipeline.h"
#include "Scaler.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace kelvanor {
namespace {

constexpr std::size_t kReadBufferBytes = 256 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are ignored, as viewers do, except a file that ends early: libjpeg
// would fill the rest of the picture with grey and call it a success.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jumpOnError(cinfo);
}

void noOutput(j_common_ptr) {}

struct FileSource {
    jpeg_source_mgr pub;
    InputFile* file;
    std::vector<JOCTET>* buffer;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    const std::int64_t got = src->file->read(src->buffer->data(), std::int64_t(src->buffer->size()));
    if (got <= 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF); // does not return
    }
    src->pub.next_input_byte = src->buffer->data();
    src->pub.bytes_in_buffer = std::size_t(got);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    if (count > 0) {
        src->next_input_byte += count;
        src->bytes_in_buffer -= std::size_t(count);
    }
}

// Adobe writes CMYK inverted (0 = full ink); libjpeg hands YCCK out as CMYK too.
void cmykToBgr(const JSAMPLE* in, std::uint8_t* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = std::uint8_t((y * k + 127) / 255);
        out[1] = std::uint8_t((m * k + 127) / 255);
        out[2] = std::uint8_t((c * k + 127) / 255);
    }
}

class JpegFile : public JpegPicture {
public:
    explicit JpegFile(const std::string& path)
        : m_path(path), m_file(path), m_buffer(kReadBufferBytes)
    {
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = jumpOnError;
        m_errors.pub.emit_message = onMessage;
        m_errors.pub.output_message = noOutput;
        m_source.pub.init_source = initSource;
        m_source.pub.fill_input_buffer = fillInputBuffer;
        m_source.pub.skip_input_data = skipInputData;
        m_source.pub.resync_to_restart = jpeg_resync_to_restart;
        m_source.pub.term_source = termSource;
        m_source.pub.next_input_byte = nullptr;
        m_source.pub.bytes_in_buffer = 0;
        m_source.file = &m_file;
        m_source.buffer = &m_buffer;
    }

    ~JpegFile() override { jpeg_destroy_decompress(&m_cinfo); }

    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    bool openAndReadHeader()
    {
        return m_file.isOpen() && readHeader();
    }

    int width() const override { return int(m_cinfo.image_width); }
    int height() const override { return int(m_cinfo.image_height); }

    void renderTo(const std::string& outPath, int targetWidth, int targetHeight) override
    {
        checkPictureSize(m_path, width(), height());
        BmpFileWriter writer(outPath, targetWidth, targetHeight);
        const auto scaler =
            makeScaler({width(), height(), RowOrder::TopDown}, writer, targetWidth, targetHeight, Stretch::Halftone);

        const bool cmyk = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK;
        m_cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
        bool decoded = false;
        pipeRows(std::size_t(width()) * 3, *scaler, [&](BatchQueue& queue) {
            if (cmyk) {
                RowBatch cmykRows(std::size_t(width()) * 4);
                decoded = decode(queue, &cmykRows);
            } else {
                decoded = decode(queue, nullptr);
            }
        });
        if (!decoded)
            throw jpegError(m_errors.pub.msg_code);
        writer.commit();
    }

private:
    bool readHeader()
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_create_decompress(&m_cinfo); // keeps err, clears the rest
        m_cinfo.src = &m_source.pub;
        jpeg_read_header(&m_cinfo, TRUE);
        return true;
    }

    // Runs on the decoding thread: fills the queue's batches until the picture
    // ends or the scaling side stops. cmykRows: where CMYK rows are decoded
    // before their conversion to BGR, nullptr for BGR output.
    bool decode(BatchQueue& queue, RowBatch* cmykRows)
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_start_decompress(&m_cinfo);
        while (m_cinfo.output_scanline < m_cinfo.output_height) {
            RowBatch* batch = queue.nextEmpty();
            if (!batch)
                break;
            // libjpeg hands out fewer rows per call than a batch holds.
            JSAMPARRAY rows = cmykRows ? cmykRows->rows.data() : batch->rows.data();
            int got = 0;
            while (got < kRowsPerBatch && m_cinfo.output_scanline < m_cinfo.output_height)
                got += int(jpeg_read_scanlines(&m_cinfo, rows + got, JDIMENSION(kRowsPerBatch - got)));
            if (cmykRows) {
                for (int i = 0; i < got; ++i)
                    cmykToBgr(rows[i], batch->rows[std::size_t(i)], width(), m_cinfo.saw_Adobe_marker);
            }
            queue.pushFilled(got);
        }
        jpeg_abort_decompress(&m_cinfo); // the rest of the file is not needed
        return true;
    }

    std::string m_path;
    InputFile m_file;
    std::vector<JOCTET> m_buffer;
    ErrorManager m_errors;
    FileSource m_source;
    jpeg_decompress_struct m_cinfo{}; // destroying it is safe before creation too
};

} // namespace

std::unique_ptr<JpegPicture> JpegPicture::open(const std::string& path)
{
    auto picture = std::make_unique<JpegFile>(path);
    if (!picture->openAndReadHeader())
        return nullptr;
    return picture;
}

} // namespace kelvanor
