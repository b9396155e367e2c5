// JPEG pictures: header and decode apart, every colour model, odd sizes, and
// damaged files.

#include "BackgroundWork.h"
#include "Files.h"
#include "ImageTestSupport.h"
#include "PathText.h"
#include "image/BmpWriter.h"
#include "image/ComponentSplit.h"
#include "image/Preview.h"
#include "image/Render.h"
#include "image/RestartStream.h"
#include "image/Scaler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <stop_token>
#include <jerror.h>
#include <jpeglib.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelvanor::test {
namespace {

struct JpegCase {
    const char* name;
    JpegKind kind;
    int width, height;
    int targetWidth, targetHeight;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegRender : public testing::TestWithParam<JpegCase> {};

INSTANTIATE_TEST_SUITE_P(Table, JpegRender,
                         testing::Values(JpegCase{"1x1 enlarged", JpegKind::Baseline, 1, 1, 9, 7},
                                         JpegCase{"odd size shrunk", JpegKind::Baseline, 37, 23, 10, 9},
                                         JpegCase{"3x65000", JpegKind::Baseline, 3, 65000, 5, 13},
                                         JpegCase{"progressive", JpegKind::Progressive, 64, 48, 19, 31},
                                         JpegCase{"grey", JpegKind::Grey, 30, 20, 7, 7}));

// The render is the area average of libjpeg's own full-size decode.
TEST_P(JpegRender, IsTheAreaAverageOfTheFullDecode)
{
    const JpegCase c = GetParam();
    TempFolder dir;
    const std::string in = dir.path("Bild.jpg");
    writeJpeg(in, randomBitmap(c.width, c.height, 3), c.kind, 90);
    const auto picture = JpegPicture::open(in);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), c.width);
    EXPECT_EQ(picture->height(), c.height);
    picture->renderTo(dir.path("out.bmp"), c.targetWidth, c.targetHeight);
    const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
    ASSERT_EQ(out.width(), c.targetWidth);
    ASSERT_EQ(out.height(), c.targetHeight);
    EXPECT_LE(largestDifference(out, areaAverage(decodeJpeg(in), c.targetWidth, c.targetHeight)), 0.5 + 1e-3);
}

// CMYK and YCCK files come out in their real colours: the middles of colour
// blocks at the highest quality, compared with the RGB they were made from.
TEST(JpegColours, CmykAndYcckComeOutAsRgb)
{
    const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 200, 0}, {255, 128, 30}, {240, 240, 240}}; // BGR
    Bitmap24 blocks(128, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 128; ++x)
            std::copy_n(colours[x / 32], 3, blocks.row(y) + x * 3);
    for (const JpegKind kind : {JpegKind::CmykAdobe, JpegKind::CmykPlain, JpegKind::Ycck}) {
        TempFolder dir;
        writeJpeg(dir.path("cmyk.jpg"), blocks, kind, 100);
        const auto picture = JpegPicture::open(dir.path("cmyk.jpg"));
        ASSERT_NE(picture, nullptr);
        picture->renderTo(dir.path("out.bmp"), 128, 16);
        const Bitmap24 out = readWrittenBmp(dir.path("out.bmp"));
        for (int block = 0; block < 4; ++block)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out.row(8)[(32 * block + 16) * 3 + c], colours[block][c], 4)
                    << "kind " << int(kind) << ", block " << block;
    }
}

Bytes smallJpeg(const TempFolder& dir, JpegKind kind, const JpegLayout& layout = {})
{
    writeJpeg(dir.path("small.jpg"), randomBitmap(64, 64, 9), kind, 95, layout);
    return readBytes(dir.path("small.jpg"));
}

std::size_t findMarker(const Bytes& jpeg, std::uint8_t marker)
{
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker)
            return i;
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

// A small JPEG whose frame header (marker sof) claims side x side pixels.
Bytes jpegClaiming(const TempFolder& dir, JpegKind kind, std::uint8_t sof, std::uint16_t side,
                   const JpegLayout& layout = {})
{
    Bytes jpeg = smallJpeg(dir, kind, layout);
    const std::size_t at = findMarker(jpeg, sof);
    for (const std::size_t field : {at + 5, at + 7}) {
        jpeg[field] = static_cast<std::uint8_t>(side >> 8);
        jpeg[field + 1] = static_cast<std::uint8_t>(side & 0xFF);
    }
    return jpeg;
}

// A file whose header is no JPEG header gives no picture: the caller moves on.
TEST(JpegOpen, NoPictureWithoutAJpegHeader)
{
    TempFolder dir;
    const Bytes header = smallJpeg(dir, JpegKind::Baseline);
    const std::pair<const char*, Bytes> cases[] = {
        {"text", Bytes{'k', 'e', 'i', 'n', ' ', 'B', 'i', 'l', 'd', '\n'}},
        {"empty", Bytes{}},
        {"a BMP", Bytes{'B', 'M', 0, 0, 0, 0}},
        {"cut inside the header", Bytes(header.begin(), header.begin() + 100)},
    };
    for (const auto& [name, bytes] : cases) {
        writeBytes(dir.path("x.jpg"), bytes);
        EXPECT_EQ(JpegPicture::open(dir.path("x.jpg")), nullptr) << name;
    }
    EXPECT_EQ(JpegPicture::open(dir.path("fehlt.jpg")), nullptr);
}

// The two ways a JPEG file is decoded: rendered for a change, and reduced for
// the preview.
enum class Way { Render, Preview };

const char* wayName(Way way) { return way == Way::Render ? "render" : "preview"; }

// The error message of decoding in in the given way, "" when it succeeds.
std::string decodeError(Way way, const std::string& in, const std::string& out)
{
    try {
        if (way == Way::Preview) {
            loadPicturePreview(in, 4, 4);
        } else {
            const auto picture = JpegPicture::open(in);
            if (!picture)
                return "no header";
            picture->renderTo(out, 8, 8);
        }
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

Bytes endedByMarker(const Bytes& jpeg)
{
    Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

// A valid header with damaged data behind it fails with libjpeg's error number,
// also when the data just ends early (libjpeg itself would fill the rest with
// grey); a render leaves the previous output and no temporary file.
TEST(JpegDecode, DamagedDataFailsWithTheDecodersNumber)
{
    TempFolder dir;
    const Bytes baseline = smallJpeg(dir, JpegKind::Baseline);
    const Bytes progressive = smallJpeg(dir, JpegKind::Progressive);
    Bytes badTable = baseline;
    badTable[findMarker(badTable, 0xDA) + 6] = 0x33; // the scan asks for Huffman tables that do not exist
    const std::tuple<const char*, Bytes, int> cases[] = {
        {"baseline cut in half", Bytes(baseline.begin(), baseline.begin() + std::ptrdiff_t(baseline.size() / 2)),
         JWRN_JPEG_EOF},
        {"progressive cut in half",
         Bytes(progressive.begin(), progressive.begin() + std::ptrdiff_t(progressive.size() / 2)), JWRN_JPEG_EOF},
        {"baseline ended by a marker", endedByMarker(baseline), JWRN_HIT_MARKER},
        {"progressive ended by a marker", endedByMarker(progressive), JWRN_HIT_MARKER},
        {"missing Huffman table", badTable, JERR_NO_HUFF_TABLE},
    };
    for (const Way way : {Way::Render, Way::Preview}) {
        for (const auto& [name, bytes, code] : cases) {
            writeBytes(dir.path("out.bmp"), Bytes{'a', 'l', 't'});
            writeBytes(dir.path("small.jpg"), bytes);
            EXPECT_EQ(decodeError(way, dir.path("small.jpg"), dir.path("out.bmp")),
                      "JPEG-Fehlernr. " + std::to_string(code))
                << name << ", " << wayName(way);
            EXPECT_EQ(readBytes(dir.path("out.bmp")), (Bytes{'a', 'l', 't'})) << name;
        }
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.bmp", "small.jpg"}));
}

#ifndef _WIN32 // fork(), getrusage() and file size limits are POSIX's: these run on Linux only
// What a forked child reports back: the error message ("" for none) and how
// far its resident memory grew.
struct ChildOutcome {
    std::string message;
    long peakGrowthKiB = 0;
};

ChildOutcome runInChild(const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        std::string report = work();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        report = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + report;
        [[maybe_unused]] const ssize_t written = write(channel[1], report.data(), report.size());
        _exit(0);
    }
    close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    const std::size_t newline = report.find('\n');
    if (newline == std::string::npos)
        return {};
    return {report.substr(newline + 1), std::stol(report.substr(0, newline))};
}

// A file of a few KiB whose progressive header claims 16384 x 16384 would make
// libjpeg hold 800 MB of coefficients (1.5 GB without chroma subsampling)
// before the first row: it is refused as too large without that memory, also
// where luma and chroma could be decoded apart.
TEST(JpegDecode, RefusesAHugeProgressivePictureWithoutTakingItsMemory)
{
    for (const JpegLayout& layout :
         {JpegLayout{}, JpegLayout{.fullChroma = true, .scans = ScanScript::LumaApart}}) {
        TempFolder dir;
        const Bytes jpeg = jpegClaiming(dir, JpegKind::Progressive, 0xC2, 16384, layout);
        const std::string path = dir.path("Riesig.jpg");
        writeBytes(path, jpeg);
        for (const Way way : {Way::Render, Way::Preview}) {
            const ChildOutcome outcome = runInChild([&] { return decodeError(way, path, dir.path("out.bmp")); });
            EXPECT_EQ(outcome.message, "Das Bild " + path + " ist mit 16384 × 16384 Bildpunkten zu groß")
                << wayName(way);
            EXPECT_LT(outcome.peakGrowthKiB, 200 * 1024) << wayName(way);
        }
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Riesig.jpg", "small.jpg"}));
    }
}

// Files of this process cannot grow beyond a limit while it exists: writing
// past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int);
};

// The output fails while the picture is still being decoded: the error names
// the output, the decoding ends, the previous output stays and no temporary
// file is left.
TEST(JpegDecode, AWriteErrorDuringDecodingFailsCleanly)
{
    TempFolder dir;
    writeJpeg(dir.path("Bild.jpg"), randomBitmap(640, 480, 5), JpegKind::Baseline);
    writeBytes(dir.path("out.bmp"), Bytes{'a', 'l', 't'});
    const auto picture = JpegPicture::open(dir.path("Bild.jpg"));
    ASSERT_NE(picture, nullptr);
    try {
        const FileSizeLimit limit(64 * 1024);
        picture->renderTo(dir.path("out.bmp"), 600, 400);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Datei " + dir.path("out.bmp") + " kann nicht erstellt werden");
    }
    EXPECT_EQ(readBytes(dir.path("out.bmp")), (Bytes{'a', 'l', 't'}));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Bild.jpg", "out.bmp"}));
}

#endif

// A header that claims 60000 x 60000 opens (it is a JPEG header) but is refused
// before decoding with a clear message.
TEST(JpegDecode, RefusesAHugePictureBeforeDecoding)
{
    TempFolder dir;
    const Bytes jpeg = jpegClaiming(dir, JpegKind::Baseline, 0xC0, 60000);
    const std::string path = dir.path("Riesig ä.jpg");
    writeBytes(path, jpeg);
    const auto picture = JpegPicture::open(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 60000);
    try {
        picture->renderTo(dir.path("out.bmp"), 1920, 1080);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Das Bild " + shownPath(path) + " ist mit 60000 × 60000 Bildpunkten zu groß");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Riesig ä.jpg", "small.jpg"}));
}

TEST(JpegDecode, RefusesATargetSizeThatIsNotPositive)
{
    TempFolder dir;
    smallJpeg(dir, JpegKind::Baseline);
    const auto picture = JpegPicture::open(dir.path("small.jpg"));
    ASSERT_NE(picture, nullptr);
    try {
        picture->renderTo(dir.path("out.bmp"), 0, 1080);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Die Bildgröße 0 × 1080 ist ungültig");
    }
}

TEST(RenderStop, AStoppedRenderWritesNothingAndAnUnstoppedOneAsWithoutStop)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& in)> write;
    } cases[] = {
        {"baseline.jpg", [](const std::string& in) { writeJpeg(in, randomBitmap(300, 200, 7), JpegKind::Baseline); }},
        {"progressive.jpg",
         [](const std::string& in) { writeJpeg(in, randomBitmap(300, 200, 8), JpegKind::Progressive); }},
        {"luma-apart.jpg",
         [](const std::string& in) {
             writeJpeg(in, randomBitmap(1280, 800, 8), JpegKind::Progressive, 90,
                       {.fullChroma = true, .scans = ScanScript::LumaApart});
         }},
        {"bild.bmp", [](const std::string& in) { writeBmp(in, randomBitmap(300, 200, 9)); }},
        {"markers.jpg", // two decoders, the second beginning at a marker
         [](const std::string& in) {
             writeJpeg(in, decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg"), JpegKind::Baseline, 90,
                       {.restartRows = 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string in = dir.path(c.name);
        c.write(in);
        const bool bmp = std::string(c.name).ends_with(".bmp");
        const auto render = [&](const std::string& out, std::stop_token stop) {
            if (bmp)
                renderBmp(in, out, 64, 48, Stretch::Halftone, stop);
            else
                JpegPicture::read(in)->renderTo(out, 64, 48, stop, Decoders::WherePossible);
        };

        std::stop_source stopped;
        stopped.request_stop();
        EXPECT_THROW(render(dir.path("out.bmp"), stopped.get_token()), RenderCancelled);
        EXPECT_EQ(dir.entries(), std::vector<std::string>{c.name}) << "no output, no temporary file";

        std::stop_source running;
        render(dir.path("out.bmp"), running.get_token());
        render(dir.path("plain.bmp"), {});
        EXPECT_EQ(readBytes(dir.path("out.bmp")), readBytes(dir.path("plain.bmp")));
    }
}

// A real photo written in each layout: split between two decoders where the
// layout lets the second pass over the upper rows cheaply or begin at a
// restart marker near the middle, on one elsewhere, and always byte for byte
// what one decoder gives.
TEST(JpegBands, EveryLayoutRendersAsOneDecoderWould)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg"); // 100 x 57 MCUs in 4:2:0
    struct Case {
        const char* name;
        JpegKind kind;
        JpegLayout layout;
        DecoderSplit split; // with two cores
    } cases[] = {
        {"baseline 4:2:0", JpegKind::Baseline, {}, DecoderSplit::SkipToBand},
        {"baseline 4:4:4", JpegKind::Baseline, {true, 0}, DecoderSplit::SkipToBand},
        {"baseline 4:2:0, restart markers", JpegKind::Baseline, {false, 1}, DecoderSplit::StartAtMarker},
        {"baseline 4:4:4, restart markers every 3 rows", JpegKind::Baseline, {true, 3}, DecoderSplit::StartAtMarker},
        {"baseline 4:2:2, restart markers every 2 rows", JpegKind::Baseline,
         {.restartRows = 2, .fullChromaRows = true}, DecoderSplit::StartAtMarker},
        {"baseline 4:2:0, a marker every 7 MCUs, so every 7 rows at a row's start", JpegKind::Baseline,
         {.restartMcus = 7}, DecoderSplit::StartAtMarker},
        {"baseline 4:4:4, a marker every 3 MCUs, so every 3 rows at a row's start", JpegKind::Baseline,
         {.fullChroma = true, .restartMcus = 3}, DecoderSplit::StartAtMarker},
        {"baseline 4:2:0, a marker every 37 MCUs, at a row's start only far from the middle", JpegKind::Baseline,
         {.restartMcus = 37}, DecoderSplit::SkipToBand},
        {"baseline 4:2:0, markers every 40 rows, none near the middle", JpegKind::Baseline, {.restartRows = 40},
         DecoderSplit::SkipToBand},
        {"grey, restart markers", JpegKind::Grey, {.restartRows = 1}, DecoderSplit::StartAtMarker},
        {"progressive 4:2:0", JpegKind::Progressive, {}, DecoderSplit::OneDecoder},
        {"progressive 4:4:4", JpegKind::Progressive, {true, 0}, DecoderSplit::OneDecoder},
        {"CMYK", JpegKind::CmykAdobe, {}, DecoderSplit::SkipToBand},
        {"CMYK, restart markers", JpegKind::CmykAdobe, {.restartRows = 1}, DecoderSplit::StartAtMarker},
        {"progressive 4:4:4, luma scans apart", JpegKind::Progressive,
         {.fullChroma = true, .scans = ScanScript::LumaApart}, DecoderSplit::LumaAndChroma},
        {"progressive 4:4:4, luma scans apart, restart markers", JpegKind::Progressive,
         {.fullChroma = true, .restartRows = 2, .scans = ScanScript::LumaApart}, DecoderSplit::LumaAndChroma},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const std::string in = dir.path("photo.jpg");
        writeJpeg(in, photo, c.kind, 90, c.layout);
        const Bitmap24 decoded = JpegPicture::read(in)->decodeScaled(8);
        for (const auto& [width, height] : {std::pair{1920, 1080}, {640, 360}, {333, 777}, {1280, 7},
                                            {decoded.width(), decoded.height()}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(width) + " x " + std::to_string(height));
            Bitmap24 expected(width, height);
            const auto scaler =
                makeScaler({decoded.width(), decoded.height(), RowOrder::TopDown}, expected, width, height,
                           Stretch::Halftone);
            for (int y = 0; y < decoded.height(); ++y)
                scaler->pushRow(decoded.row(y));
            EXPECT_EQ(JpegPicture::read(in)->renderTo(dir.path("out.bmp"), width, height, {}, Decoders::WherePossible),
                      usableCores() >= 2 ? c.split : DecoderSplit::OneDecoder);
            const Bitmap24 rendered = readWrittenBmp(dir.path("out.bmp"));
            bool same = true;
            for (int y = 0; y < height && same; ++y)
                same = std::equal(rendered.row(y), rendered.row(y) + width * 3, expected.row(y));
            EXPECT_TRUE(same);
        }
        // As a change renders: skipping to the band is left out below two
        // cores for each band, where it is slower than one decoder.
        const bool skipPays = usableCores() >= 4;
        const DecoderSplit paying =
            c.split == DecoderSplit::SkipToBand && !skipPays ? DecoderSplit::OneDecoder : c.split;
        EXPECT_EQ(JpegPicture::read(in)->renderTo(dir.path("out.bmp"), 1920, 1080),
                  usableCores() >= 2 ? paying : DecoderSplit::OneDecoder)
            << c.name;
    }
}

// A file that ends early fails with the error one decoder meets, wherever
// it ends, and leaves nothing written: with the second decoder skipping to
// its band or beginning at a marker, and cut in either band or just behind a
// marker near the middle.
TEST(JpegBands, AFileEndingEarlyFailsAsWithOneDecoder)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg");
    const std::pair<JpegKind, JpegLayout> layouts[] = {
        {JpegKind::Baseline, {}},
        {JpegKind::Baseline, {.restartRows = 1}},
        {JpegKind::Progressive, {.fullChroma = true, .scans = ScanScript::LumaApart}},
    };
    TempFolder dir;
    for (const auto& [kind, layout] : layouts) {
        const std::string whole = dir.path("whole.jpg");
        writeJpeg(whole, photo, kind, 90, layout);
        const Bytes bytes = readBytes(whole);
        std::vector<std::size_t> ends;
        for (const double kept : {0.2, 0.5, 0.8, 0.99})
            ends.push_back(std::size_t(double(bytes.size()) * kept));
        // Where the lower band's decoder may begin.
        if (const std::vector<std::size_t> markers = restartMarkerOffsets(bytes); !markers.empty())
            ends.insert(ends.end(), {markers[markers.size() / 2 - 1] + 2, markers[markers.size() / 2] + 2});
        for (const std::size_t end : ends) {
            SCOPED_TRACE("kind " + std::to_string(int(kind)) + ", markers every " + std::to_string(layout.restartRows)
                         + " rows, kept " + std::to_string(end) + " of " + std::to_string(bytes.size()) + " bytes");
            const std::string in = dir.path("cut.jpg");
            writeBytes(in, Bytes(bytes.begin(), bytes.begin() + long(end)));
            std::string oneDecoder;
            try {
                JpegPicture::read(in)->decodeScaled(8);
            } catch (const Error& e) {
                oneDecoder = e.what();
            }
            ASSERT_FALSE(oneDecoder.empty());
            try {
                JpegPicture::read(in)->renderTo(dir.path("out.bmp"), 1280, 720, {}, Decoders::WherePossible);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), oneDecoder);
            }
            EXPECT_FALSE(std::filesystem::exists(dir.path("out.bmp")));
        }
    }
    std::filesystem::remove(dir.path("whole.jpg"));
    std::filesystem::remove(dir.path("cut.jpg"));
    EXPECT_TRUE(dir.entries().empty()) << "no temporary file left";
}

// What a render ends with: its error, or the file it wrote.
struct Outcome {
    std::string error;
    Bytes written;
    bool operator==(const Outcome&) const = default;
};

Outcome renderOutcome(const std::string& in, const std::string& out, Decoders decoders)
{
    try {
        JpegPicture::read(in)->renderTo(out, 1280, 720, {}, decoders);
    } catch (const Error& e) {
        EXPECT_FALSE(std::filesystem::exists(out));
        return {e.what(), {}};
    }
    const Bytes written = readBytes(out);
    std::filesystem::remove(out);
    return {{}, written};
}

// A damaged restart marker: libjpeg passes over a number far from the one it
// wants and fails at a near one or a missing marker. Two decoders do as one,
// whether the damage lies above the marker where the lower band's decoder may
// begin, at it or below it.
TEST(JpegBands, ABrokenMarkerFailsOrRendersAsWithOneDecoder)
{
    TempFolder dir;
    writeJpeg(dir.path("whole.jpg"), decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg"), JpegKind::Baseline, 90,
              {.restartRows = 1});
    const Bytes whole = readBytes(dir.path("whole.jpg"));
    const std::vector<std::size_t> markers = restartMarkerOffsets(whole);
    ASSERT_EQ(markers.size(), 56u);
    const auto renumber = [](int by) {
        return [by](Bytes& bytes, std::size_t at) { bytes[at + 1] = std::uint8_t(0xD0 | ((bytes[at + 1] + by) & 7)); };
    };
    struct Damage {
        const char* name;
        std::function<void(Bytes&, std::size_t at)> apply;
        bool fails;
    } damages[] = {
        {"numbered 4 on", renumber(4), false},
        {"numbered as the next one", renumber(1), true},
        {"numbered as the one before", renumber(7), true},
        {"gone",
         [](Bytes& bytes, std::size_t at) { bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at) + 2); },
         true},
        {"a stuffed data byte", [](Bytes& bytes, std::size_t at) { bytes[at + 1] = 0x00; }, true},
    };
    for (const Damage& damage : damages) {
        for (const std::size_t marker : {std::size_t(10), std::size_t(26), std::size_t(27), std::size_t(28),
                                         std::size_t(45)}) {
            SCOPED_TRACE(std::string(damage.name) + ", marker " + std::to_string(marker));
            Bytes bytes = whole;
            damage.apply(bytes, markers[marker]);
            writeBytes(dir.path("damaged.jpg"), bytes);
            const Outcome one = renderOutcome(dir.path("damaged.jpg"), dir.path("out.bmp"), Decoders::One);
            EXPECT_EQ(!one.error.empty(), damage.fails) << one.error;
            EXPECT_TRUE(renderOutcome(dir.path("damaged.jpg"), dir.path("out.bmp"), Decoders::WherePossible) == one);
        }
    }
    std::filesystem::remove(dir.path("whole.jpg"));
    std::filesystem::remove(dir.path("damaged.jpg"));
    EXPECT_TRUE(dir.entries().empty()) << "no temporary file left";
}

// The stream a decoder reads from a marker on is the same whatever pieces
// it is read in (a marker may straddle two), and decodes to the picture's
// rows from there down; the first row of MCUs differs only where the chroma
// is upsampled from the rows above.
TEST(RestartStream, DecodesToTheRowsBelowItsMarkerInAnyPieces)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg");
    struct Case {
        const char* name;
        JpegLayout layout;
        int rowsPerMcuRow;
        int markerIndex;
        int mcuRow;
    } cases[] = {
        {"4:2:0, a marker every row", {.restartRows = 1}, 16, 20, 21},
        {"4:4:4, a marker every 2 rows", {.fullChroma = true, .restartRows = 2}, 8, 11, 24},
        {"4:2:0, every 25 MCUs", {.restartMcus = 25}, 16, 7, 2},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeJpeg(dir.path("photo.jpg"), photo, JpegKind::Baseline, 90, c.layout);
        const Bitmap24 whole = decodeJpeg(dir.path("photo.jpg"));
        const int firstRow = c.mcuRow * c.rowsPerMcuRow;
        std::vector<Bytes> streams;
        for (const std::int64_t piece : {1, 7, 1 << 16}) {
            InputFile file(dir.path("photo.jpg"));
            RestartStream stream(file, photo.height(), c.markerIndex, firstRow);
            ASSERT_TRUE(stream.isOpen());
            Bytes bytes;
            std::uint8_t buffer[1 << 16];
            for (std::int64_t got; (got = stream.read(buffer, piece)) > 0;)
                bytes.insert(bytes.end(), buffer, buffer + got);
            streams.push_back(bytes);
        }
        EXPECT_EQ(streams[0], streams[1]);
        EXPECT_EQ(streams[0], streams[2]);
        writeBytes(dir.path("stream.jpg"), streams[0]);
        const Bitmap24 lower = decodeJpeg(dir.path("stream.jpg"));
        ASSERT_EQ(lower.height(), photo.height() - firstRow);
        const int exactFrom = c.layout.fullChroma ? 0 : c.rowsPerMcuRow;
        for (int y = exactFrom; y < lower.height(); ++y)
            ASSERT_TRUE(std::equal(lower.row(y), lower.row(y) + lower.width() * 3, whole.row(firstRow + y))) << y;
    }
}

TEST(RestartStream, StaysClosedWhereTheFileIsNotAsExpected)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg");
    TempFolder dir;
    writeJpeg(dir.path("markers.jpg"), photo, JpegKind::Baseline, 90, {.restartRows = 1});
    writeJpeg(dir.path("progressive.jpg"), photo, JpegKind::Progressive, 90, {.restartRows = 1});
    struct Case {
        const char* name;
        const char* file;
        int imageHeight;
        int markerIndex;
    } cases[] = {
        {"a marker past the last", "markers.jpg", 900, 56},
        {"another frame height", "markers.jpg", 901, 20},
        {"a progressive frame", "progressive.jpg", 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile file(dir.path(c.file));
        EXPECT_FALSE(RestartStream(file, c.imageHeight, c.markerIndex, 16).isOpen());
    }
}

// Which files decode as luma and chroma apart: only a complete progressive
// 4:4:4 file whose scans each hold the luma alone or chroma alone.
TEST(JpegComponents, OnlyFilesWithLumaScansApartSplit)
{
    const Bitmap24 pixels = randomBitmap(64, 48, 4);
    struct Case {
        const char* name;
        JpegKind kind;
        JpegLayout layout;
        bool apart;
        std::size_t cutBytes = 0; // taken off the end
    } cases[] = {
        {"luma scans apart", JpegKind::Progressive, {.fullChroma = true, .scans = ScanScript::LumaApart}, true},
        {"luma scans apart, restart markers", JpegKind::Progressive,
         {.fullChroma = true, .restartRows = 1, .scans = ScanScript::LumaApart}, true},
        {"DC scans of all components", JpegKind::Progressive, {true, 0}, false},
        {"luma scans apart, 4:2:0", JpegKind::Progressive, {.scans = ScanScript::LumaApart}, false},
        {"luma scans apart, last refinement missing", JpegKind::Progressive,
         {.fullChroma = true, .scans = ScanScript::LumaApartUnfinished}, false},
        {"luma scans apart, end marker missing", JpegKind::Progressive,
         {.fullChroma = true, .scans = ScanScript::LumaApart}, false, 2},
        {"luma scans apart, cut short", JpegKind::Progressive, {.fullChroma = true, .scans = ScanScript::LumaApart},
         false, 100},
        {"baseline 4:4:4", JpegKind::Baseline, {true, 0}, false},
        {"grey", JpegKind::Grey, {}, false},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const std::string path = dir.path("Bild.jpg");
        writeJpeg(path, pixels, c.kind, 90, c.layout);
        const Bytes bytes = readBytes(path);
        writeBytes(path, Bytes(bytes.begin(), bytes.end() - std::ptrdiff_t(c.cutBytes)));
        InputFile file(path);
        EXPECT_EQ(lumaScansApart(file), c.apart) << c.name;
    }
}

// Noise at the highest quality reaches every corner of the colour space: the
// colours joined from luma and chroma are libjpeg's own, clamping included.
TEST(JpegComponents, JoinedColoursAreLibjpegsOwn)
{
    TempFolder dir;
    const std::string in = dir.path("Rauschen.jpg");
    writeJpeg(in, randomBitmap(1280, 800, 11), JpegKind::Progressive, 100,
              {.fullChroma = true, .scans = ScanScript::LumaApart});
    JpegPicture::read(in)->renderTo(dir.path("out.bmp"), 1280, 800);
    const Bitmap24 expected = decodeJpeg(in);
    const Bitmap24 rendered = readWrittenBmp(dir.path("out.bmp"));
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        differing += !std::equal(expected.row(y), expected.row(y) + expected.width() * 3, rendered.row(y));
    EXPECT_EQ(differing, 0) << "rows";
}

// A stop at any moment of a render split by components ends both decoders:
// the render is cancelled with nothing written, or has finished as it would
// without the stop.
TEST(JpegComponents, AStopAtAnyMomentEndsBothDecoders)
{
    TempFolder dir;
    const std::string in = dir.path("Bild.jpg");
    writeJpeg(in, randomBitmap(1280, 800, 12), JpegKind::Progressive, 90,
              {.fullChroma = true, .scans = ScanScript::LumaApart});
    JpegPicture::read(in)->renderTo(dir.path("plain.bmp"), 640, 400);
    const Bytes plain = readBytes(dir.path("plain.bmp"));
    for (const int micros : {0, 300, 1000, 3000, 10000, 30000, 100000}) {
        SCOPED_TRACE(micros);
        std::stop_source stop;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
            stop.request_stop();
        });
        bool cancelled = false;
        try {
            JpegPicture::read(in)->renderTo(dir.path("out.bmp"), 640, 400, stop.get_token());
        } catch (const RenderCancelled&) {
            cancelled = true;
        }
        stopper.join();
        if (cancelled) {
            EXPECT_FALSE(std::filesystem::exists(dir.path("out.bmp")));
        } else {
            EXPECT_EQ(readBytes(dir.path("out.bmp")), plain);
            std::filesystem::remove(dir.path("out.bmp"));
        }
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"Bild.jpg", "plain.bmp"}));
    }
}

// Where each scan's entropy-coded data begins and ends.
std::vector<std::pair<std::size_t, std::size_t>> scanData(const Bytes& jpeg)
{
    std::vector<std::pair<std::size_t, std::size_t>> scans;
    for (std::size_t at = 0; at + 3 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xDA)
            continue;
        const std::size_t begin = at + 2 + std::size_t(jpeg[at + 2] << 8 | jpeg[at + 3]);
        std::size_t end = begin;
        while (jpeg[end] != 0xFF || jpeg[end + 1] == 0 || (jpeg[end + 1] >= 0xD0 && jpeg[end + 1] <= 0xD7))
            ++end;
        scans.emplace_back(begin, end);
        at = end - 1;
    }
    return scans;
}

// Damage to one scan of a file.
enum class Damage {
    Cut,        // the second half of its data left out
    NoTable,    // asks for Huffman tables that do not exist
    ChangedBits // bytes in its middle changed, no marker among them
};

void damage(Bytes& jpeg, std::pair<std::size_t, std::size_t> scan, Damage how)
{
    const auto [begin, end] = scan;
    const std::size_t middle = begin + (end - begin) / 2;
    switch (how) {
    case Damage::Cut:
        jpeg.erase(jpeg.begin() + std::ptrdiff_t(middle), jpeg.begin() + std::ptrdiff_t(end));
        break;
    case Damage::NoTable:
        jpeg[begin - 4] = 0x33; // the tables of its last component, before spectral selection and bits
        break;
    case Damage::ChangedBits:
        for (std::size_t at = middle; at < middle + 64; ++at)
            if (jpeg[at - 1] != 0xFF && jpeg[at] != 0xFF && (jpeg[at] ^ 0x5A) != 0xFF)
                jpeg[at] ^= 0x5A;
        break;
    }
}

// Damage in the luma's or the chroma's scans of a file that splits: the render
// fails with the error one decoder meets first, or, where the decoder goes on
// over the damage, writes what one decoder writes. A failure leaves nothing.
TEST(JpegComponents, DamagedScansRenderAsWithOneDecoder)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg");
    // The scans: 0 luma DC, 1 and 2 chroma DC, 3 luma AC, 4 and 5 chroma AC, 6 luma AC, ...
    struct Case {
        const char* name;
        std::vector<std::pair<int, Damage>> damages; // by scan, later scans first
        std::string error;                            // "" where one decoder decides
    } cases[] = {
        {"luma scan cut", {{3, Damage::Cut}}, "JPEG-Fehlernr. " + std::to_string(JWRN_HIT_MARKER)},
        {"chroma scan cut", {{4, Damage::Cut}}, "JPEG-Fehlernr. " + std::to_string(JWRN_HIT_MARKER)},
        {"chroma scan cut, later luma scan without its table",
         {{6, Damage::NoTable}, {1, Damage::Cut}},
         "JPEG-Fehlernr. " + std::to_string(JWRN_HIT_MARKER)},
        {"luma scan without its table, later chroma scan cut",
         {{5, Damage::Cut}, {3, Damage::NoTable}},
         "JPEG-Fehlernr. " + std::to_string(JERR_NO_HUFF_TABLE)},
        {"luma bits changed", {{6, Damage::ChangedBits}}, ""},
        {"chroma bits changed", {{5, Damage::ChangedBits}}, ""},
    };
    TempFolder dir;
    const std::string in = dir.path("Bild.jpg");
    writeJpeg(in, photo, JpegKind::Progressive, 90, {.fullChroma = true, .scans = ScanScript::LumaApart});
    const Bytes whole = readBytes(in);
    const auto scans = scanData(whole);
    ASSERT_EQ(scans.size(), 13u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = whole;
        for (const auto& [scan, how] : c.damages)
            damage(damaged, scans[std::size_t(scan)], how);
        writeBytes(in, damaged);
        {
            InputFile file(in);
            ASSERT_TRUE(lumaScansApart(file));
        }
        const Outcome one = renderOutcome(in, dir.path("out.bmp"), Decoders::One);
        if (!c.error.empty()) {
            EXPECT_EQ(one.error, c.error);
        }
        const Outcome two = renderOutcome(in, dir.path("out.bmp"), Decoders::WherePossible);
        EXPECT_TRUE(two == one) << two.error << " instead of " << one.error;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"Bild.jpg"});
    }
}

// Random damage of every kind, most of it to files that still split: each
// renders as with one decoder, failing or not.
TEST(JpegComponents, RandomlyDamagedFilesRenderAsWithOneDecoder)
{
    const Bitmap24 photo = decodeJpeg(KELVANOR_PHOTO_DIR "/seeding-1600.jpg");
    TempFolder dir;
    const std::string in = dir.path("Bild.jpg");
    writeJpeg(in, photo, JpegKind::Progressive, 90,
              {.fullChroma = true, .restartRows = 1, .scans = ScanScript::LumaApart});
    const Bytes whole = readBytes(in);
    std::mt19937 random(1);
    for (int round = 0; round < 30; ++round) {
        Bytes bytes = whole;
        for (unsigned changes = 1 + random() % 3; changes > 0; --changes) {
            const std::size_t at = 600 + random() % (bytes.size() - 600); // behind the headers
            switch (random() % 4) {
            case 0:
                bytes[at] = std::uint8_t(random());
                break;
            case 1:
                bytes[at] ^= std::uint8_t(1 << (random() % 8));
                break;
            case 2:
                bytes.erase(bytes.begin() + std::ptrdiff_t(at),
                            bytes.begin() + std::ptrdiff_t(std::min(bytes.size() - 2, at + random() % 2000)));
                break;
            default:
                bytes.insert(bytes.begin() + std::ptrdiff_t(at), {0xFF, std::uint8_t(random())});
            }
        }
        writeBytes(in, bytes);
        const Outcome one = renderOutcome(in, dir.path("out.bmp"), Decoders::One);
        const Outcome two = renderOutcome(in, dir.path("out.bmp"), Decoders::WherePossible);
        EXPECT_TRUE(two == one) << "round " << round << ": " << two.error << " instead of " << one.error;
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"Bild.jpg"});
}

} // namespace
} // namespace kelvanor::test
