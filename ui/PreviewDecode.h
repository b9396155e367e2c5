#pragma once
// Decoding a picture for the preview: the whole file is read and decoded, so
// a damaged file is found; the picture comes back reduced to no less than the
// preview's area, together with its real size. Runs on any thread.

#include <QImage>
#include <QSize>

#include <string>

namespace kelvanor {

struct PreviewImage {
    QImage image;  // at least the area's size, 24-bit colour
    QSize size;    // the picture's real size in the file
};

// Throws kelvanor::Error with a German message when the file cannot be read
// or decoded.
PreviewImage decodePreview(const std::string& path, QSize area);

} // namespace kelvanor
