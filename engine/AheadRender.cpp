/*
 * Keeps one picture rendered ahead in a folder as a bitmap plus a description file recording the
 * choice, the render job and stamps of the source picture and of the bitmap. start renders on a
 * background thread unless the stored description already matches the job, and takeInto moves or
 * copies the bitmap to the output only while the description still matches. setFolder, start and
 * takeInto first stop and join the worker, so the two files are not read or replaced while it
 * runs.
 */
#include "AheadRender.h"

#include "BackgroundWork.h"
#include "Files.h"
#include "PathText.h"
#include "WholeFile.h"

#include <filesystem>
#include <sstream>
#include <vector>

namespace kelvanor {
namespace {

// Raised whenever the render itself changes, so that a file of an older
// program is not taken for one of this.
constexpr const char* kFormat = "kelvanor-ahead 2";

// Five space-separated numbers, read back in the same order by the operator below; the two must
// change together.
std::ostream& operator<<(std::ostream& out, const FileStamp& s)
{
    return out << s.device << ' ' << s.inode << ' ' << s.size << ' ' << s.modified << ' ' << s.changed;
}

std::istream& operator>>(std::istream& in, FileStamp& s)
{
    return in >> s.device >> s.inode >> s.size >> s.modified >> s.changed;
}

// Across file systems a rename cannot move the file: it is copied instead.
void copyFile(const std::string& from, const std::string& to)
{
    InputFile in(from);
    if (!in.isOpen())
        throw fileOpenError(from);
    AtomicOutputFile out(to);
    std::vector<char> buffer(1 << 20);
    std::int64_t offset = 0;
    // A read of 0 ends the file and a negative one is an error; each chunk lands at the running
    // offset, so 1 MiB chunks go to 0, 1048576 and so on, and a throw skips the commit.
    for (;;) {
        const std::int64_t got = in.read(buffer.data(), std::int64_t(buffer.size()));
        if (got < 0)
            throw fileOpenError(from);
        if (got == 0)
            break;
        out.writeAt(offset, buffer.data(), std::size_t(got));
        offset += got;
    }
    out.commit();
}

} // namespace

void AheadRender::setFolder(std::string folder)
{
    stop();
    folder_ = withFinalSeparator(std::move(folder));
}

std::optional<AheadChoice> AheadRender::storedChoice() const
{
    if (!enabled())
        return std::nullopt;
    const std::optional<Description> description = readDescription();
    if (!description)
        return std::nullopt;
    return description->choice;
}

void AheadRender::start(const RenderJob& job, const AheadChoice& choice)
{
    if (!enabled())
        return;
    stop();
    // A matching description means the bitmap already fits this job and picture, so a new choice
    // only rewrites the description and costs no render.
    if (std::optional<Description> description = validDescription(job)) {
        if (description->choice != choice) {
            description->choice = choice;
            writeDescription(*description);
        }
        return;
    }
    // Job and choice are copied into the lambda, so the worker does not depend on the caller's
    // objects.
    worker_ = std::jthread([this, job, choice](std::stop_token stop) { render(stop, job, choice); });
}

bool AheadRender::takeInto(const RenderJob& job, const std::string& outPath)
{
    if (!enabled())
        return false;
    stop();
    if (!validDescription(job))
        return false;
    // After a rename the bitmap is gone, so its stamp no longer matches and the description stops
    // being valid; the copy covers a rename that fails, for example across file systems.
    if (!renameOver(bitmapPath(), outPath))
        copyFile(bitmapPath(), outPath);
    return true;
}

void AheadRender::stop()
{
    if (!worker_.joinable())
        return;
    worker_.request_stop();
    worker_.join();
}

void AheadRender::wait()
{
    if (worker_.joinable())
        worker_.join();
}

// On the worker thread: reads only what it was given and writes only its two
// files. A picture that cannot be rendered is left for the change itself,
// which reports it as it would without this.
void AheadRender::render(std::stop_token stop, const RenderJob& job, const AheadChoice& choice) const
{
    lowerThreadPriority();
    // The picture's stamp is taken before rendering, so a picture changed during the render
    // mismatches on the next check.
    Description description{choice, job, {}, {}};
    const std::optional<FileStamp> picture = fileStamp(job.picture);
    if (!picture)
        return;
    description.picture = *picture;
    try {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        if (job.bmp) {
            renderBmp(job.picture, bitmapPath(), job.width, job.height, job.stretch, stop, job.fit);
        } else if (const std::unique_ptr<Picture> loaded = Picture::open(job.picture)) {
            // Nobody waits for it: one decoder, which costs less in all than two.
            loaded->renderTo(bitmapPath(), job.width, job.height, stop, Decoders::One, job.fit);
        } else {
            return;
        }
    } catch (...) {
        returnFreedMemory();
        return;
    }
    // The description is written only after the bitmap exists, so a failed render leaves no
    // description pointing at it.
    if (const std::optional<FileStamp> bitmap = fileStamp(bitmapPath())) {
        description.bitmap = *bitmap;
        writeDescription(description);
    }
    returnFreedMemory();
}

std::optional<AheadRender::Description> AheadRender::validDescription(const RenderJob& job) const
{
    std::optional<Description> description = readDescription();
    // Job, picture stamp and bitmap stamp must all match; a missing file has no stamp and fails
    // the comparison.
    if (!description || description->job != job || fileStamp(job.picture) != description->picture
        || fileStamp(bitmapPath()) != description->bitmap)
        return std::nullopt;
    return description;
}

std::optional<AheadRender::Description> AheadRender::readDescription() const
{
    std::string bytes;
    if (readWholeFile(descriptionPath(), bytes) != 0)
        return std::nullopt;
    // Five lines of numbers, then the picture's path up to the end: a path may hold any byte.
    std::size_t pathStart = 0;
    // After the fifth newline (format, choice, target, picture, bitmap lines) pathStart is the
    // first byte of the path.
    for (int line = 0; line < 5; ++line) {
        pathStart = bytes.find('\n', pathStart);
        if (pathStart == std::string::npos)
            return std::nullopt;
        ++pathStart;
    }
    std::istringstream in(bytes.substr(0, pathStart));
    std::string format, word;
    std::getline(in, format);
    Description d;
    int stretch = 0;
    int fit = 0;
    in >> word >> d.choice.from >> d.choice.count >> d.choice.random >> d.choice.position;
    in >> word >> d.job.width >> d.job.height >> stretch >> d.job.bmp >> fit;
    in >> word >> d.picture >> word >> d.bitmap;
    // A missing or non-numeric field fails the stream, and another format string rejects files
    // written by another render.
    if (!in || format != kFormat)
        return std::nullopt;
    // 0 is Plain and any other value Halftone, matching the 0 or 1 that writeDescription writes.
    d.job.stretch = stretch == 0 ? Stretch::Plain : Stretch::Halftone;
    d.job.fit = pictureFit(fit);
    d.job.picture = bytes.substr(pathStart);
    return d;
}

void AheadRender::writeDescription(const Description& d) const
{
    std::ostringstream out;
    out << kFormat << '\n'
        << "choice " << d.choice.from << ' ' << d.choice.count << ' ' << d.choice.random << ' ' << d.choice.position
        << '\n'
        << "target " << d.job.width << ' ' << d.job.height << ' ' << (d.job.stretch == Stretch::Plain ? 0 : 1) << ' '
        << d.job.bmp << ' ' << int(d.job.fit) << '\n'
        << "picture " << d.picture << '\n'
        << "bitmap " << d.bitmap << '\n'
        << d.job.picture;
    // The path goes last with no newline after it, since readDescription takes everything after
    // the fifth newline as the path.
    replaceWholeFile(descriptionPath(), out.str());
}

} // namespace kelvanor
