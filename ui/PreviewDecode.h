#pragma once
// Decoding a picture for the preview: the whole file is read and decoded, so
// a damaged file is found; the picture comes back at the preview's size
// together with its real size. Runs on any thread.

#include <QImage>
#include <QSize>

#include <string>

namespace kelvanor {

struct PreviewPicture {
    QImage image;  // at least area pixels, 24-bit colour
    QSize size;    // the picture's real size in the file
};

// Throws kelvanor::Error with a German message when the file cannot be read
// or decoded.
PreviewPicture decodePreview(const std::string& path, QSize area);

} // namespace kelvanor
