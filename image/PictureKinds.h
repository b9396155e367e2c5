#pragma once
// The kinds of picture the program reads, known by their file names'
// extensions in any letter case. The catalogue, the renderer and the preview
// all go by this one list.

#include <optional>
#include <string_view>

namespace kelvanor {

enum class PictureKind { Bmp, Jpeg, Png, WebP, Avif, Heif, Jxl };

// The kind a file name's extension names; none for any other name.
std::optional<PictureKind> pictureKind(std::string_view name);

} // namespace kelvanor
