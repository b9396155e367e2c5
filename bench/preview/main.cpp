// kelvanor-preview IN
// Loads a picture the way the preview does for its 320 x 240 (.bmp through the
// streaming BMP reader, JPEG through the scaled JPEG decode, the other kinds
// decoded whole and area-averaged) and prints "WIDTH HEIGHT M/8 PREVIEW_WIDTH
// PREVIEW_HEIGHT". Errors go to stderr with a non-zero exit code.

#include "Error.h"
#include "image/PictureKinds.h"
#include "image/Preview.h"

#include <iostream>
#include <string>

namespace {

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;

} // namespace

int main(int argc, char** argv)
{
    const std::string in = argc == 2 ? argv[1] : "";
    const std::optional<kelvanor::PictureKind> kind = kelvanor::pictureKind(in);
    if (!kind) {
        std::cerr << "Aufruf: kelvanor-preview EINGABE\n"
                     "  EINGABE: .bmp, .jpg, .jpeg, .png, .webp, .avif, .heic, .heif oder .jxl\n";
        return 2;
    }
    try {
        const kelvanor::PreviewPicture preview = *kind == kelvanor::PictureKind::Bmp
                                                     ? kelvanor::loadBmpPreview(in, kMinWidth, kMinHeight)
                                                     : kelvanor::loadPicturePreview(in, kMinWidth, kMinHeight);
        std::cout << preview.width << ' ' << preview.height << ' '
                  << kelvanor::previewEighths(preview.width, preview.height, kMinWidth, kMinHeight) << "/8 "
                  << preview.bitmap.width() << ' ' << preview.bitmap.height() << '\n';
        return 0;
    } catch (const kelvanor::Error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
