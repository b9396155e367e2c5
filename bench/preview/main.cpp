// kelvanor-preview IN
// Loads a picture the way the preview does for its 320 x 240 (.jpg and .jpeg
// through the scaled JPEG decode, .bmp through the streaming BMP reader) and
// prints "WIDTH HEIGHT M/8 PREVIEW_WIDTH PREVIEW_HEIGHT". Errors go to stderr
// with a non-zero exit code.

#include "Error.h"
#include "image/Preview.h"

#include <cctype>
#include <cstring>
#include <iostream>
#include <string>

namespace {

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;

bool endsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string in = argc == 2 ? argv[1] : "";
    const bool jpeg = endsWith(in, ".jpg") || endsWith(in, ".jpeg");
    if (!jpeg && !endsWith(in, ".bmp")) {
        std::cerr << "Aufruf: kelvanor-preview EINGABE\n  EINGABE: .jpg, .jpeg oder .bmp\n";
        return 2;
    }
    try {
        const kelvanor::PreviewPicture preview = jpeg ? kelvanor::loadPicturePreview(in, kMinWidth, kMinHeight)
                                                      : kelvanor::loadBmpPreview(in, kMinWidth, kMinHeight);
        std::cout << preview.width << ' ' << preview.height << ' '
                  << kelvanor::previewEighths(preview.width, preview.height, kMinWidth, kMinHeight) << "/8 "
                  << preview.bitmap.width() << ' ' << preview.bitmap.height() << '\n';
        return 0;
    } catch (const kelvanor::Error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
