#!/usr/bin/env bash
# Renders data/kelvanor.svg into the PNG sizes under data/icons/<N>/kelvanor.png.
# The PNGs are kept in the repository, so building needs no SVG converter; run
# this after changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing: apt-get install librsvg2-bin" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "data/icons/$size"
  rsvg-convert -w "$size" -h "$size" -o "data/icons/$size/kelvanor.png" data/kelvanor.svg
done
