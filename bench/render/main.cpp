// kelvanor-render IN OUT WIDTH HEIGHT [--plain | --one-decoder | --two-decoders]
// Renders a picture the way a wallpaper change does: .jpg and .jpeg through the
// JPEG decoder with halftone stretching, .bmp with halftone stretching or, with
// --plain, plain stretching. --one-decoder keeps a JPEG on one decoder where a
// change would split it between two, --two-decoders splits it wherever the
// file allows, even where a change would not, for comparison. Errors go to stderr with
// a non-zero exit code.

#include "Error.h"
#include "image/Render.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage = "Aufruf: kelvanor-render EINGABE AUSGABE BREITE HÖHE [--plain | --one-decoder | --two-decoders]\n"
                           "  EINGABE: .jpg, .jpeg oder .bmp; AUSGABE: 24-Bit-BMP; --plain nur für .bmp,\n"
                           "  --one-decoder und --two-decoders nur für JPEG\n";

bool parseSize(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

std::string lowerExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

int render(const std::string& in, const std::string& out, int width, int height, bool plain,
           kelvanor::Decoders decoders)
{
    const std::string extension = lowerExtension(in);
    if (extension == ".bmp" && decoders == kelvanor::Decoders::WhereTheyPay) {
        kelvanor::renderBmp(in, out, width, height, plain ? kelvanor::Stretch::Plain : kelvanor::Stretch::Halftone);
        return 0;
    }
    if ((extension == ".jpg" || extension == ".jpeg") && !plain) {
        const auto picture = kelvanor::JpegPicture::open(in);
        if (!picture) {
            std::cerr << "Datei " << in << " ist kein lesbares JPEG-Bild\n";
            return 1;
        }
        picture->renderTo(out, width, height, {}, decoders);
        return 0;
    }
    std::cerr << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int width = 0;
    int height = 0;
    const bool plain = argc == 6 && std::strcmp(argv[5], "--plain") == 0;
    const bool oneDecoder = argc == 6 && std::strcmp(argv[5], "--one-decoder") == 0;
    const bool twoDecoders = argc == 6 && std::strcmp(argv[5], "--two-decoders") == 0;
    const kelvanor::Decoders decoders = oneDecoder    ? kelvanor::Decoders::One
                                        : twoDecoders ? kelvanor::Decoders::WherePossible
                                                      : kelvanor::Decoders::WhereTheyPay;
    if ((argc != 5 && !plain && !oneDecoder && !twoDecoders) || !parseSize(argv[3], width) || !parseSize(argv[4], height)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return render(argv[1], argv[2], width, height, plain, decoders);
    } catch (const kelvanor::Error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
