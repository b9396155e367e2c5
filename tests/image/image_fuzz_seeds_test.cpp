// Replays the fuzzers' seeds (valid files of every kind: they must render) and
// the inputs the fuzzers once tripped over (they must fail cleanly or render).

#include "ImageTestSupport.h"
#include "image/Preview.h"
#include "image/Render.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kelvanor::test {
namespace {

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name))
        paths.push_back(folder + "/" + name.toStdString());
    return paths;
}

// Renders as a change does and loads as the preview does.
void render(const std::string& path, const std::string& out)
{
    if (path.ends_with(".bmp")) {
        renderBmp(path, out, 13, 7, Stretch::Halftone);
        renderBmp(path, out, 13, 7, Stretch::Plain);
        loadBmpPreview(path, 5, 3);
    } else if (const auto picture = Picture::open(path)) {
        picture->renderTo(out, 13, 7);
        loadPicturePreview(path, 5, 3);
    } else {
        throw Error("no readable header");
    }
}

TEST(FuzzSeeds, EverySeedRenders)
{
    TempFolder dir;
#ifdef _WIN32
    // The newer kinds need extensions from the Store, which Wine lacks.
    const auto kinds = {"bmp", "jpeg", "png"};
#else
    const auto kinds = {"bmp", "jpeg", "png", "webp", "avif", "heif", "jxl"};
#endif
    for (const char* kind : kinds) {
        const auto seeds = filesIn(KELVANOR_FUZZ_DIR "/seeds/" + std::string(kind));
        EXPECT_FALSE(seeds.empty()) << kind;
        for (const std::string& path : seeds)
            EXPECT_NO_THROW(render(path, dir.path("out.bmp"))) << path;
    }
}

TEST(FuzzSeeds, FormerFindingsFailCleanly)
{
    TempFolder dir;
    for (const std::string& path : filesIn(KELVANOR_FUZZ_DIR "/findings")) {
        try {
            render(path, dir.path("out.bmp"));
        } catch (const Error&) {
        }
    }
}

} // namespace
} // namespace kelvanor::test
