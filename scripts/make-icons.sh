#!/usr/bin/env bash
# Renders data/kelvanor.svg into the PNG sizes under data/icons/<N>/kelvanor.png
# and the Windows icon data/windows/kelvanor.ico (program and installer).
# They are kept in the repository, so building needs no SVG converter; run
# this after changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin)
# and convert (imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "data/icons/$size"
  rsvg-convert -w "$size" -h "$size" -o "data/icons/$size/kelvanor.png" data/kelvanor.svg
done
convert data/icons/{16,24,32,48,64,256}/kelvanor.png data/windows/kelvanor.ico
