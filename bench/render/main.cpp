// kelvanor-render IN OUT WIDTH HEIGHT [--plain | --one-decoder | --two-decoders]
// Renders a picture the way a wallpaper change does: .bmp with halftone
// stretching or, with --plain, plain stretching; every other kind through the
// decoder of its kind with halftone stretching. --one-decoder keeps a JPEG on
// one decoder where a change would split it between two, --two-decoders splits
// it wherever the file allows, even where a change would not, for comparison.
// Errors go to stderr with a non-zero exit code.

#include "Error.h"
#include "image/PictureKinds.h"
#include "image/Render.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

namespace {

const char* const kUsage = "Aufruf: kelvanor-render EINGABE AUSGABE BREITE HÖHE [--plain | --one-decoder | --two-decoders]\n"
                           "  EINGABE: .bmp, .jpg, .jpeg, .png, .webp, .avif, .heic, .heif oder .jxl; AUSGABE: 24-Bit-BMP; --plain nur für .bmp,\n"
                           "  --one-decoder und --two-decoders nur für JPEG\n";

bool parseSize(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

int render(const std::string& in, const std::string& out, int width, int height, bool plain,
           kelvanor::Decoders decoders)
{
    const bool bmp = kelvanor::pictureKind(in) == kelvanor::PictureKind::Bmp;
    if (bmp && decoders == kelvanor::Decoders::WhereTheyPay) {
        kelvanor::renderBmp(in, out, width, height, plain ? kelvanor::Stretch::Plain : kelvanor::Stretch::Halftone);
        return 0;
    }
    if (!bmp && !plain) {
        const auto picture = kelvanor::Picture::open(in);
        if (!picture) {
            std::cerr << "Datei " << in << " ist kein lesbares Bild\n";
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
