#pragma once
// Pictures for the settings window's preview, decoded only as large as the
// preview needs and never smaller. The whole file is still read and decoded,
// so a damaged file fails here exactly as it would fail a wallpaper change,
// and the caller keeps its previous picture.
//
// Typical use (the caller picks the loader by the file's extension):
//   const PreviewPicture p = loadPicturePreview(path, 320, 240);
//   QImage view(p.bitmap.row(0), p.bitmap.width(), p.bitmap.height(),
//               p.bitmap.width() * 3, QImage::Format_BGR888); // no copy; p must outlive it
//   info = "Breite x Höhe: " + p.width + " x " + p.height;

#include "Bitmap24.h"

#include <string>

namespace kelvanor {

struct PreviewPicture {
    // The picture reduced by previewEighths and turned upright, rows
    // top-down, 3 bytes a pixel in BGR order, no padding between rows.
    Bitmap24 bitmap;
    // The picture's real size, upright.
    int width;
    int height;
};

// The smallest scale M / 8 (M = 1 to 8) at which both sides, rounded up, are
// still at least minWidth and minHeight; 8 (full size) when none is.
int previewEighths(int width, int height, int minWidth, int minHeight);

// A picture of any kind but BMP (a name of no known kind as JPEG), reduced to
// that scale and turned upright. A JPEG is decoded by libjpeg at the scale
// (its DCT scaling, which also makes the decoding cheaper) and turned as its
// Exif block says; the other kinds are decoded whole and area-averaged.
// Throws kelvanor::Error: the file cannot be opened ("Datei %s kann nicht
// geöffnet werden"), holds no picture of its kind or damaged data, including
// data that ends early ("JPEG-Fehlernr. %d", "Das Bild %s ist beschädigt oder
// lässt sich nicht lesen"), or a picture beyond the size bounds ("Das Bild %s
// ist mit %d × %d Bildpunkten zu groß").
PreviewPicture loadPicturePreview(const std::string& path, int minWidth, int minHeight);

// A ".bmp" file, read by the streaming BMP reader and area-averaged to the
// same size while it streams. Throws kelvanor::Error: the file cannot be opened
// ("Datei %s kann nicht geöffnet werden"), is no valid or complete bitmap
// ("Bitmap ist ungültig"), or is beyond the size bounds ("... zu groß").
PreviewPicture loadBmpPreview(const std::string& path, int minWidth, int minHeight);

} // namespace kelvanor
