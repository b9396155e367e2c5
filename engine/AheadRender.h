#pragma once
// The picture of the next change, rendered ahead on a low-priority thread into
// a file of the program's data folder, so that the change itself only has to
// put it in place. A description beside it says what it was rendered from,
// and a change uses the file only when all of that still holds. The choice
// of the next position is kept in the description too, so that a random
// choice drawn ahead survives the program's end along with its picture.

#include "FileStamp.h"
#include "image/Render.h"

#include <optional>
#include <string>
#include <thread>

namespace kelvanor {

// Everything a rendered wallpaper depends on but the picture's bytes.
struct RenderJob {
    std::string picture;
    int width = 0;
    int height = 0;
    Stretch stretch = Stretch::Halftone;
    bool bmp = false; // read as a BMP file, otherwise by the decoder of its kind
    PictureFit fit = PictureFit::Stretch;
    bool operator==(const RenderJob&) const = default;
};

// A next position chosen ahead: from position `from` of a catalogue of
// `count` entries, at random or in order.
struct AheadChoice {
    int from = 0;
    int count = 0;
    bool random = false;
    int position = 0;
    bool operator==(const AheadChoice&) const = default;
};

class AheadRender {
public:
    AheadRender() = default;
    ~AheadRender() { stop(); }
    AheadRender(const AheadRender&) = delete;
    AheadRender& operator=(const AheadRender&) = delete;

    // The folder of the files, ending in "/"; empty: nothing is rendered ahead.
    void setFolder(std::string folder);
    bool enabled() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }

    // The choice stored with the last render ahead, of this run or an earlier one.
    std::optional<AheadChoice> storedChoice() const;
    // Renders the job in the background, unless the file holds it already.
    // A render still running is stopped first.
    void start(const RenderJob& job, const AheadChoice& choice);
    // Stops a render still running. When the file holds the job's picture as
    // the picture file is now, moves it to outPath (never half-written) and
    // returns true. Throws fileCreateError(outPath) when it cannot be written.
    bool takeInto(const RenderJob& job, const std::string& outPath);
    // Stops a render still running; its file is not written.
    void stop();
    // Until a render still running has ended.
    void wait();

    std::string bitmapPath() const { return folder_ + "ahead.bmp"; }
    std::string descriptionPath() const { return folder_ + "ahead.txt"; }

private:
    struct Description {
        AheadChoice choice;
        RenderJob job;
        FileStamp picture; // the picture as it was read
        FileStamp bitmap;  // the file as it was written
    };
    std::optional<Description> readDescription() const;
    // The description when the file holds the job's picture as it is now.
    std::optional<Description> validDescription(const RenderJob& job) const;
    void writeDescription(const Description& description) const;
    void render(std::stop_token stop, const RenderJob& job, const AheadChoice& choice) const;

    std::string folder_;
    std::jthread worker_;
};

} // namespace kelvanor
