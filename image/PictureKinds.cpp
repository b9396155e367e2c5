/*
 * Finds a picture kind from the text after a file name's last dot, compared against a fixed table
 * without regard to ASCII letter case. A name with no dot, or with nothing after it, has no kind.
 */
#include "PictureKinds.h"

#include <array>
#include <utility>

namespace kelvanor {
namespace {

// The table is kept in lower case because equalsLower lowers only the name's letters.
constexpr std::array<std::pair<std::string_view, PictureKind>, 9> kExtensions{{
    {"bmp", PictureKind::Bmp},
    {"jpg", PictureKind::Jpeg},
    {"jpeg", PictureKind::Jpeg},
    {"png", PictureKind::Png},
    {"webp", PictureKind::WebP},
    {"avif", PictureKind::Avif},
    {"heic", PictureKind::Heif},
    {"heif", PictureKind::Heif},
    {"jxl", PictureKind::Jxl},
}};

bool equalsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only ASCII A to Z are lowered; any other byte, UTF-8 included, must match exactly.
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

} // namespace

// Called for every file of a catalogue scan: compares in place, allocates nothing.
std::optional<PictureKind> pictureKind(std::string_view name)
{
    // The last dot counts, so "album.tar.JPG" gives "JPG" and then Jpeg.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, kind] : kExtensions)
        if (equalsLower(extension, known))
            return kind;
    return std::nullopt;
}

} // namespace kelvanor
