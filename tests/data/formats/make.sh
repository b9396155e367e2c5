#!/usr/bin/env bash
# Makes the small pictures of the format tests with each format's own Debian
# tools (scripts/install-deps.sh --bench installs them):
#   tests/data/formats/make.sh
# 32 x 16 pixels, four upright stripes of 8 pixels (reddish, greenish, bluish,
# grey), their lower half at half the brightness, so that every turn shows. The cases and what they must show are in tests/image/image_formats_test.cpp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The sources, as netpbm files: 8-bit colour, 16-bit colour, grey, and an
# alpha of 128 over the left half.
python3 - <<'PY'
stripes = [(220, 20, 20), (20, 220, 20), (20, 20, 220), (128, 128, 128)]
greys = [30, 90, 160, 230]
def write(name, magic, maxval, rows):
    data = bytearray()
    for row in rows:
        for value in row:
            data += value.to_bytes(2 if maxval > 255 else 1, "big")
    with open(name, "wb") as f:
        f.write(b"%s\n32 16\n%d\n" % (magic, maxval) + bytes(data))
colour = [[c // (1 + y // 8) for x in range(32) for c in stripes[x // 8]] for y in range(16)]
write("rgb.ppm", b"P6", 255, colour)
write("rgb16.ppm", b"P6", 65535, [[v * 257 + (1 if v < 255 else -1) for v in row] for row in colour])
write("grey.pgm", b"P5", 255, [[greys[x // 8] // (1 + y // 8) for x in range(32)] for y in range(16)])
write("alpha.pgm", b"P5", 255, [[128 if x < 16 else 255 for x in range(32)] for y in range(16)])
# A second frame for the animations: all grey, never to be shown.
write("frame2.ppm", b"P6", 255, [[128] * 96 for y in range(16)])
PY
# -force: as they are, without turning few colours into a palette.
pnmtopng -force rgb.ppm >rgb.png
pnmtopng rgb16.ppm >rgb16.png
pnmtopng -force grey.pgm >grey.png
pnmtopng -force -alpha=alpha.pgm rgb.ppm >alpha.png
pnmtopng -force frame2.ppm >frame2.png
out=$here
cp rgb.png rgb16.png grey.png alpha.png "$out/"
pnmtopng rgb.ppm >"$out/palette.png"
pnmtopng -alpha=alpha.pgm rgb.ppm >"$out/palette-alpha.png"
pnmtopng -force -interlace rgb.ppm >"$out/interlaced.png"

cwebp -quiet -lossless rgb.png -o "$out/rgb.webp"
cwebp -quiet -q 95 rgb.png -o "$out/lossy.webp"
cwebp -quiet -lossless -exact alpha.png -o "$out/alpha.webp"
img2webp -lossless -d 500 rgb.png frame2.png -o "$out/animated.webp" >/dev/null 2>&1

avifenc -l rgb.png "$out/rgb.avif" >/dev/null
avifenc -d 12 --min 0 --max 4 rgb16.png "$out/rgb12.avif" >/dev/null
avifenc -l alpha.png "$out/alpha.avif" >/dev/null
avifenc -l --irot 1 rgb.png "$out/turned.avif" >/dev/null
avifenc -l --imir 1 rgb.png "$out/mirrored.avif" >/dev/null
avifenc -l --irot 3 rgb.png "$out/turned-right.avif" >/dev/null
avifenc -l --imir 0 rgb.png "$out/flipped.avif" >/dev/null
avifenc -l --irot 1 --imir 1 rgb.png "$out/turned-mirrored.avif" >/dev/null
avifenc -l --crop 8,0,16,16 rgb.png "$out/cropped.avif" >/dev/null

heif-enc -q 95 rgb.png -o "$out/rgb.heic" >/dev/null
heif-enc -q 95 alpha.png -o "$out/alpha.heic" >/dev/null
heif-enc -q 95 -b 10 rgb16.png -o "$out/rgb10.heif" >/dev/null

cjxl -d 0 rgb.png "$out/rgb.jxl" >/dev/null 2>&1
cjxl -d 0 rgb16.png "$out/rgb16.jxl" >/dev/null 2>&1
cjxl -d 0 grey.png "$out/grey.jxl" >/dev/null 2>&1
cjxl -d 0 alpha.png "$out/alpha.jxl" >/dev/null 2>&1
# An animation: the two frames as an animated PNG through ImageMagick's GIF.
convert -delay 50 rgb.png frame2.png -loop 0 animated.gif
cjxl -d 0 animated.gif "$out/animated.jxl" >/dev/null 2>&1

# The same files are the fuzzers' seeds.
seeds=$here/../../fuzz/seeds
cp "$out"/*.png "$seeds/png/"
cp "$out"/*.webp "$seeds/webp/"
cp "$out"/*.avif "$seeds/avif/"
cp "$out"/*.heic "$out"/*.heif "$seeds/heif/"
cp "$out"/*.jxl "$seeds/jxl/"
