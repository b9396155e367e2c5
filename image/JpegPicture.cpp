// JPEG decoding through the IJG API of libjpeg-turbo. libjpeg reports errors
// through a callback that must not return; it jumps back to the setjmp of the
// call in progress, whose frame holds no object with a destructor, and the
// error number becomes a kelvanor::Error there. For a render the rows are
// decoded on a thread of their own while the calling thread scales them (the
// jump never leaves the decoding thread); a scaled decode for the preview
// fills its bitmap on the calling thread.

#include "BackgroundWork.h"
#include "ComponentSplit.h"
#include "Files.h"
#include "Orientation.h"
#include "PictureSize.h"
#include "Render.h"
#include "RestartStream.h"
#include "RowPipeline.h"
#include "Scaler.h"
#include "UprightRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace kelvanor {
namespace {

constexpr std::size_t kReadBufferBytes = 256 * 1024;
// A progressive or multi-scan file is held whole as coefficients (up to 8
// bytes a pixel for CMYK) before its first row comes out; this bounds that
// buffer, so that a small file claiming a huge picture is refused at once.
constexpr long kMaxDecoderBytes = 384L * 1024 * 1024;
// Below this a second decoder costs more than it saves.
constexpr long long kMinSplitPixels = 1'000'000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Asked between passes over the file: a multi-scan file is read whole before
// its first row comes out, so a stop is seen there too.
struct StopMonitor {
    jpeg_progress_mgr pub;
    std::stop_token stop;
    bool stopped = false;
};

[[noreturn]] void jumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are ignored, as viewers do, except data that ends early, at the
// file's end or at a marker inside a scan: libjpeg would fill the rest of the
// picture with grey and call it a success.
void onMessage(j_common_ptr cinfo, int level)
{
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        jumpOnError(cinfo);
}

void noOutput(j_common_ptr) {}

void checkStop(j_common_ptr cinfo)
{
    auto* monitor = reinterpret_cast<StopMonitor*>(cinfo->progress);
    if (monitor->stop.stop_requested()) {
        monitor->stopped = true;
        jumpOnError(cinfo);
    }
}

struct FileSource {
    jpeg_source_mgr pub;
    InputFile* file;
    RestartStream* restart;       // read instead of the file when set
    ComponentStream* components; // the same
    std::vector<JOCTET>* buffer;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    const std::int64_t size = std::int64_t(src->buffer->size());
    const std::int64_t got =
        src->restart      ? src->restart->read(src->buffer->data(), size)
        : src->components ? src->components->read(src->buffer->data(), size)
                          : src->file->read(src->buffer->data(), size);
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

// Rows y of a whole target go to row y - offset of a bitmap holding a band of it.
class OffsetSink : public RowSink {
public:
    OffsetSink(Bitmap24& band, int offset) : m_band(band), m_offset(offset) {}
    void putRow(int y, const std::uint8_t* bgr) override { m_band.putRow(y - m_offset, bgr); }

private:
    Bitmap24& m_band;
    int m_offset;
};

bool isCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RenderCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Where decoded rows go, in batches of up to kRowsPerBatch rows.
class RowTarget {
public:
    virtual ~RowTarget() = default;
    // The rows to fill next, output_width * 3 bytes each; nullptr to stop decoding.
    virtual JSAMPARRAY nextRows() = 0;
    virtual void rowsFilled(int count) = 0;
};

// Batches for the scaling thread.
class QueueTarget : public RowTarget {
public:
    explicit QueueTarget(BatchQueue& queue) : m_queue(queue) {}
    JSAMPARRAY nextRows() override
    {
        RowBatch* batch = m_queue.nextEmpty();
        return batch ? batch->rows.data() : nullptr;
    }
    void rowsFilled(int count) override { m_queue.pushFilled(count); }

private:
    BatchQueue& m_queue;
};

// Straight into a bitmap of the output size.
class BitmapTarget : public RowTarget {
public:
    explicit BitmapTarget(Bitmap24& bitmap) : m_bitmap(bitmap) {}
    JSAMPARRAY nextRows() override
    {
        const int count = std::min(kRowsPerBatch, m_bitmap.height() - m_next);
        for (int i = 0; i < count; ++i)
            m_rows[std::size_t(i)] = m_bitmap.row(m_next + i);
        return m_rows.data();
    }
    void rowsFilled(int count) override { m_next += count; }

private:
    Bitmap24& m_bitmap;
    std::array<JSAMPROW, kRowsPerBatch> m_rows{};
    int m_next = 0;
};

// Grey luma rows joined with the chroma decoder's rows into colour batches
// for the scaling thread. Stops decoding when either side stops.
class JoinTarget : public RowTarget {
public:
    JoinTarget(BatchQueue& colours, BatchQueue& chroma, int width, std::size_t planeBytes)
        : m_colours(colours), m_chroma(chroma), m_luma(std::size_t(width)), m_width(width), m_planeBytes(planeBytes)
    {
    }
    JSAMPARRAY nextRows() override
    {
        m_out = m_broken ? nullptr : m_colours.nextEmpty();
        return m_out ? m_luma.rows.data() : nullptr;
    }
    void rowsFilled(int count) override
    {
        const RowBatch* chroma = m_chroma.nextFilled();
        if (!chroma || chroma->count != count) {
            m_broken = true;
            return;
        }
        for (std::size_t i = 0; i < std::size_t(count); ++i)
            yccToBgr(m_luma.rows[i], chroma->rows[i], chroma->rows[i] + m_planeBytes, m_out->rows[i], m_width);
        m_chroma.giveBack();
        m_colours.pushFilled(count);
        m_joined += count;
    }
    int joined() const { return m_joined; }

private:
    BatchQueue& m_colours;
    BatchQueue& m_chroma;
    RowBatch m_luma;
    RowBatch* m_out = nullptr;
    int m_width;
    std::size_t m_planeBytes;
    bool m_broken = false;
    int m_joined = 0;
};

class JpegFile : public JpegPicture {
public:
    // With a group, the decoder sees only that group's components of the file.
    explicit JpegFile(const std::string& path, std::optional<ComponentGroup> group = {})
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
        m_source.restart = nullptr;
        m_source.components = nullptr;
        m_source.buffer = &m_buffer;
        if (group) {
            m_components.emplace(m_file, *group);
            m_source.components = &*m_components;
        }
    }

    ~JpegFile() override { jpeg_destroy_decompress(&m_cinfo); }

    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    bool isOpen() const { return m_file.isOpen(); }

    bool readHeader()
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_create_decompress(&m_cinfo); // keeps err, clears the rest
        m_cinfo.mem->max_memory_to_use = kMaxDecoderBytes;
        m_cinfo.src = &m_source.pub;
        jpeg_save_markers(&m_cinfo, JPEG_APP0 + 1, 0xFFFF); // Exif
        jpeg_read_header(&m_cinfo, TRUE);
        for (jpeg_saved_marker_ptr marker = m_cinfo.marker_list; marker; marker = marker->next) {
            m_orientation = exifOrientation(marker->data, marker->data_length);
            if (m_orientation != Orientation::AsStored)
                break;
        }
        return true;
    }

    int errorCode() const { return m_errors.pub.msg_code; }

    int width() const override { return int(m_cinfo.image_width); }
    int height() const override { return int(m_cinfo.image_height); }
    Orientation orientation() const override { return m_orientation; }

    DecoderSplit renderTo(const std::string& outPath, int targetWidth, int targetHeight, std::stop_token stop,
                          Decoders decoders, PictureFit fit) override
    {
        checkPictureSize(m_path, width(), height());
        return renderUpright(outPath, targetWidth, targetHeight, width(), height(), m_orientation, fit,
                             [&](RowSink& placed, const Placement& placement) {
                                 return render(placed, placement, stop, decoders);
                             });
    }

    Bitmap24 decodeScaled(int eighths) override
    {
        checkPictureSize(m_path, width(), height());
        if (!prepare(eighths))
            throw decodeError();
        Bitmap24 bitmap(int(m_cinfo.output_width), int(m_cinfo.output_height));
        BitmapTarget target(bitmap);
        if (!decodeInto(target, 0, bitmap.height()))
            throw decodeError();
        return bitmap;
    }

private:
    // The placement's part of the picture as stored, scaled into the part of
    // the target that the target rows are numbered in; as renderTo.
    DecoderSplit render(RowSink& target, const Placement& placement, std::stop_token stop, Decoders decoders)
    {
        const bool two = decoders != Decoders::One;
        if (two && renderComponentsApart(target, placement, stop))
            return DecoderSplit::LumaAndChroma;
        const int targetHeight = placement.target.height;
        if (const int split = two ? bandSplit(targetHeight) : 0; split > 0) {
            // Beginning at a marker spares the second decoder the rows above
            // it; the markers are found for the picture's whole height.
            const bool allRows = placement.source.height == height();
            const RestartSplit atMarker = allRows ? restartSplit(scanLayout(), targetHeight) : RestartSplit{};
            std::unique_ptr<JpegFile> second = atMarker.split > 0 ? openAtMarker(atMarker) : nullptr;
            const bool fromMarker = second != nullptr;
            if (!fromMarker && (decoders == Decoders::WherePossible || skippingPays()))
                second = openAgain();
            if (second) {
                renderInTwoBands(*second, target, placement, fromMarker ? atMarker.split : split, stop);
                return fromMarker ? DecoderSplit::StartAtMarker : DecoderSplit::SkipToBand;
            }
        }
        const PixelRect& part = placement.source;
        const auto scaler = partScaler(target, placement, 0, targetHeight, part.y, stop);
        renderRows(*scaler, part.y, part.y + part.height, stop);
        return DecoderSplit::OneDecoder;
    }

    // The scaler of the target rows [first, end) of the placement, fed with
    // the picture's rows from row firstFed on.
    std::unique_ptr<RowScaler> partScaler(RowSink& target, const Placement& placement, int first, int end,
                                          int firstFed, std::stop_token stop) const
    {
        const PixelRect& part = placement.source;
        auto scaler = makeBandScaler({part.width, part.height, RowOrder::TopDown}, target, placement.target.width,
                                     placement.target.height, first, end, std::move(stop));
        return feedPart(std::move(scaler), {width(), height(), RowOrder::TopDown}, part, firstFed);
    }

    bool cmyk() const { return m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK; }

    // Sets the scale (eighths / 8) and the colours of the output and works out its size.
    bool prepare(int eighths)
    {
        if (setjmp(m_errors.jump))
            return false;
        m_cinfo.scale_num = unsigned(eighths);
        m_cinfo.scale_denom = 8;
        m_cinfo.out_color_space = cmyk() ? JCS_CMYK : JCS_EXT_BGR;
        jpeg_calc_output_dimensions(&m_cinfo);
        return true;
    }

    // Decodes the rows [first, end) of the picture into the scaler, on a
    // thread of their own beside the scaling. Throws as renderTo.
    void renderRows(RowScaler& scaler, int first, int end, std::stop_token stop)
    {
        watch(stop);
        if (!prepare(8))
            throw decodeError();
        bool decoded = false;
        pipeRows(std::size_t(width()) * 3, scaler, [&](BatchQueue& queue) {
            QueueTarget target(queue);
            decoded = decodeInto(target, first, end);
        });
        if (m_monitor.stopped)
            throw RenderCancelled();
        if (!decoded)
            throw decodeError();
    }

    // Decoding ends at the next pass over the file after a stop.
    void watch(std::stop_token stop)
    {
        if (stop.stop_possible()) {
            m_monitor.pub.progress_monitor = checkStop;
            m_monitor.stop = stop;
            m_cinfo.progress = &m_monitor.pub;
        }
    }

    // A second decoder pays where it can pass over the first part of the file
    // cheaply (Huffman decoding only, about 0.45 of full decoding): a
    // single-scan file, large enough, with a second core to run on. Then the
    // target row where the lower band begins, so that both take about as
    // long; 0 for one band.
    int bandSplit(int targetHeight)
    {
        if (m_cinfo.progressive_mode || jpeg_has_multiple_scans(&m_cinfo) || targetHeight < 2
            || usableCores() < 2 || (long long)width() * height() < kMinSplitPixels)
            return 0;
        return std::clamp(int(std::lround(targetHeight / 1.55)), 1, targetHeight - 1);
    }

    // Skipping decodes the rows above the lower band for nothing, at about
    // 0.45 of their full cost, and one decoder already keeps two cores busy,
    // decoding beside the scaler. So skipping pays only where each band gets
    // two cores of its own; with fewer it renders slower than one decoder.
    static bool skippingPays() { return usableCores() >= 4; }

    // For a single-scan file (bandSplit).
    ScanLayout scanLayout() const
    {
        const bool oneComponent = m_cinfo.comps_in_scan == 1; // a row of blocks is a row of MCUs
        const int mcuWidth = oneComponent ? DCTSIZE : m_cinfo.max_h_samp_factor * DCTSIZE;
        return {height(), oneComponent ? DCTSIZE : m_cinfo.max_v_samp_factor * DCTSIZE,
                (width() + mcuWidth - 1) / mcuWidth, int(m_cinfo.restart_interval)};
    }

    // The file once more for the lower band, read from the marker in front of
    // the split's row of MCUs on; nullptr when that marker is not there or the
    // file is no longer the same picture.
    std::unique_ptr<JpegFile> openAtMarker(const RestartSplit& at) const
    {
        const int firstRow = at.mcuRow * scanLayout().rowsPerMcuRow;
        auto second = std::make_unique<JpegFile>(m_path);
        if (!second->isOpen())
            return nullptr;
        second->m_restart = std::make_unique<RestartStream>(second->m_file, height(), at.markerIndex, firstRow);
        second->m_source.restart = second->m_restart.get();
        if (!second->m_restart->isOpen() || !second->readHeader() || second->width() != width()
            || second->height() != height() - firstRow || jpeg_has_multiple_scans(&second->m_cinfo))
            return nullptr;
        return second;
    }

    // The same file once more, for the second band; nullptr when it is no longer the same picture.
    std::unique_ptr<JpegFile> openAgain() const
    {
        auto second = std::make_unique<JpegFile>(m_path);
        if (!second->isOpen() || !second->readHeader() || second->width() != width()
            || second->height() != height() || second->bandSplit(2) == 0)
            return nullptr;
        return second;
    }

    // The upper band of target rows on this thread and this decoder, the
    // lower one on another thread and the second decoder, which skips the
    // rows above its band or begins at a marker just above it; the lower
    // band's rows wait in memory until the upper ones are written. A failure
    // or a stop of either stops both.
    void renderInTwoBands(JpegFile& second, RowSink& target, const Placement& placement, int split,
                          std::stop_token stop)
    {
        std::stop_source bands;
        const std::stop_callback forward(stop, [&bands] { bands.request_stop(); });
        const PixelRect& part = placement.source;
        const int targetHeight = placement.target.height;
        Bitmap24 lower(placement.target.width, targetHeight - split);
        OffsetSink lowerSink(lower, split);
        const auto runBand = [&](JpegFile& decoder, RowSink& sink, int first, int end) {
            try {
                const auto [firstRow, endRow] = sourceRowsUnder(part.height, targetHeight, first, end);
                const auto scaler = partScaler(sink, placement, first, end, part.y + firstRow, bands.get_token());
                const int above = height() - decoder.height(); // rows before a decoder's start at a marker
                decoder.renderRows(*scaler, part.y + firstRow - above, part.y + endRow - above, bands.get_token());
                return std::exception_ptr();
            } catch (...) {
                bands.request_stop();
                return std::current_exception();
            }
        };
        std::exception_ptr lowerError;
        std::thread lowerBand([&] { lowerError = runBand(second, lowerSink, split, targetHeight); });
        const std::exception_ptr upperError = runBand(*this, target, 0, split);
        lowerBand.join();
        if (stop.stop_requested())
            throw RenderCancelled();
        // The band that failed, not the one stopped because of it; the upper
        // one first, as one decoder would have met its error first.
        for (const std::exception_ptr& error : {upperError, lowerError}) {
            if (error && !isCancellation(error))
                std::rethrow_exception(error);
        }
        for (int y = split; y < targetHeight; ++y)
            target.putRow(y, lower.row(y - split));
    }

    // A progressive file pays for a second decoder where its luma and chroma
    // scans are apart (see ComponentSplit.h), with a second core to run on.
    // Its coefficients must fit one decoder's bound with room to spare: a
    // picture near or beyond it is left to one decoder, which refuses it as
    // before.
    bool splitsComponents() const
    {
        if (!m_cinfo.progressive_mode || m_cinfo.arith_code || m_cinfo.jpeg_color_space != JCS_YCbCr
            || m_cinfo.num_components != 3 || usableCores() < 2 || (long long)width() * height() < kMinSplitPixels)
            return false;
        const long long blocks = (long long)((width() + DCTSIZE - 1) / DCTSIZE) * ((height() + DCTSIZE - 1) / DCTSIZE);
        if (3 * blocks * (long long)sizeof(JBLOCK) > kMaxDecoderBytes / 8 * 7)
            return false;
        InputFile file(m_path);
        return file.isOpen() && lumaScansApart(file);
    }

    // Renders with the luma decoded by one decoder and the chroma by another,
    // on threads of their own, the colours joined for the scaler on a third.
    // False when the file does not split so or when either decoder fails:
    // then one decoder renders it and meets the error as it would alone.
    // Throws RenderCancelled on a stop and what the scaler throws.
    bool renderComponentsApart(RowSink& target, const Placement& placement, std::stop_token stop)
    {
        if (!splitsComponents())
            return false;
        JpegFile luma(m_path, ComponentGroup::Luma);
        JpegFile chroma(m_path, ComponentGroup::Chroma);
        for (JpegFile* part : {&luma, &chroma}) {
            if (!part->isOpen() || !part->readHeader() || part->width() != width() || part->height() != height())
                return false;
        }
        const auto scaler = partScaler(target, placement, 0, placement.target.height, 0, stop);
        std::stop_source parts;
        const std::stop_callback forward(stop, [&parts] { parts.request_stop(); });
        luma.watch(parts.get_token());
        chroma.watch(parts.get_token());
        luma.m_cinfo.out_color_space = JCS_GRAYSCALE;
        chroma.m_cinfo.raw_data_out = TRUE;
        // Raw rows hold whole blocks: Cb and then Cr, padded to a multiple of 8 each.
        const std::size_t planeBytes = std::size_t(width() + DCTSIZE - 1) / DCTSIZE * DCTSIZE;
        BatchQueue chromaRows(2 * planeBytes);
        int joined = 0;
        pipeRows(std::size_t(width()) * 3, *scaler, [&](BatchQueue& colours) {
            JoinTarget join(colours, chromaRows, width(), planeBytes);
            std::thread chromaThread([&] {
                if (!chroma.decodeRaw(chromaRows, planeBytes))
                    parts.request_stop();
                chromaRows.finish();
            });
            luma.decode(join, nullptr, 0, height());
            // The chroma decoder ends wherever it is: done, or not needed any more.
            parts.request_stop();
            chromaRows.stop();
            chromaThread.join();
            joined = join.joined();
        });
        if (stop.stop_requested())
            throw RenderCancelled();
        return joined == height();
    }

    // The raw rows of a chroma decoder, both components side by side, into
    // the queue's batches until the picture ends or the queue stops; false
    // when libjpeg fails. On the decoding thread.
    bool decodeRaw(BatchQueue& queue, std::size_t planeBytes)
    {
        static_assert(kRowsPerBatch % DCTSIZE == 0);
        if (setjmp(m_errors.jump))
            return false;
        jpeg_start_decompress(&m_cinfo);
        std::array<std::array<JSAMPROW, DCTSIZE>, 2> planes{};
        while (m_cinfo.output_scanline < m_cinfo.output_height) {
            RowBatch* batch = queue.nextEmpty();
            if (!batch)
                break;
            const int first = int(m_cinfo.output_scanline);
            for (int got = 0; got < kRowsPerBatch && m_cinfo.output_scanline < m_cinfo.output_height; got += DCTSIZE) {
                for (std::size_t i = 0; i < DCTSIZE; ++i) {
                    planes[0][i] = batch->rows[std::size_t(got) + i];
                    planes[1][i] = batch->rows[std::size_t(got) + i] + planeBytes;
                }
                std::array<JSAMPARRAY, 2> image{planes[0].data(), planes[1].data()};
                jpeg_read_raw_data(&m_cinfo, image.data(), DCTSIZE);
            }
            queue.pushFilled(std::min(kRowsPerBatch, height() - first));
        }
        jpeg_abort_decompress(&m_cinfo);
        return true;
    }

    // CMYK rows are decoded into a batch of their own and converted from there.
    bool decodeInto(RowTarget& target, int first, int end)
    {
        if (!cmyk())
            return decode(target, nullptr, first, end);
        RowBatch cmykRows(std::size_t(m_cinfo.output_width) * 4);
        return decode(target, &cmykRows, first, end);
    }

    // Fills the target's rows with output rows [first, end) until they end or
    // the target stops; false when libjpeg fails. On the decoding thread for a render.
    bool decode(RowTarget& target, RowBatch* cmykRows, int first, int end)
    {
        if (setjmp(m_errors.jump))
            return false;
        jpeg_start_decompress(&m_cinfo);
        if (first > 0)
            jpeg_skip_scanlines(&m_cinfo, JDIMENSION(first));
        const int outputWidth = int(m_cinfo.output_width);
        const JDIMENSION last = JDIMENSION(end);
        while (m_cinfo.output_scanline < last) {
            const JSAMPARRAY out = target.nextRows();
            if (!out)
                break;
            // libjpeg hands out fewer rows per call than a batch holds.
            const JSAMPARRAY rows = cmykRows ? cmykRows->rows.data() : out;
            int got = 0;
            while (got < kRowsPerBatch && m_cinfo.output_scanline < last)
                got += int(jpeg_read_scanlines(&m_cinfo, rows + got,
                                               std::min(JDIMENSION(kRowsPerBatch - got), last - m_cinfo.output_scanline)));
            if (cmykRows) {
                for (int i = 0; i < got; ++i)
                    cmykToBgr(rows[i], out[i], outputWidth, m_cinfo.saw_Adobe_marker);
            }
            target.rowsFilled(got);
        }
        jpeg_abort_decompress(&m_cinfo); // the rest of the file is not needed
        return true;
    }

    // libjpeg asks for more memory than its bound: the whole-picture buffer
    // of a progressive or multi-scan file.
    Error decodeError() const
    {
        if (errorCode() == JERR_NO_BACKING_STORE)
            return pictureTooLargeError(m_path, width(), height());
        return jpegError(errorCode());
    }

    std::string m_path;
    InputFile m_file;
    std::optional<ComponentStream> m_components;
    std::vector<JOCTET> m_buffer;
    std::unique_ptr<RestartStream> m_restart;
    ErrorManager m_errors;
    StopMonitor m_monitor{};
    FileSource m_source;
    jpeg_decompress_struct m_cinfo{}; // destroying it is safe before creation too
    Orientation m_orientation = Orientation::AsStored;
};

} // namespace

std::unique_ptr<JpegPicture> JpegPicture::read(const std::string& path)
{
    auto picture = std::make_unique<JpegFile>(path);
    if (!picture->isOpen())
        throw fileOpenError(path);
    if (!picture->readHeader())
        throw jpegError(picture->errorCode());
    return picture;
}

std::unique_ptr<JpegPicture> JpegPicture::open(const std::string& path)
{
    auto picture = std::make_unique<JpegFile>(path);
    if (!picture->isOpen() || !picture->readHeader())
        return nullptr;
    return picture;
}

} // namespace kelvanor
