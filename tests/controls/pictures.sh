#!/usr/bin/env bash
# Pictures of the controls for a look by eye: every border style and text
# effect of the 3D label beside classic 3D controls, and the edits and the
# up-down, each in a light and a dark palette. Builds the picture tool in
# build/ (configuring it when needed) and writes the PNGs into FOLDER
# (default build/pictures).
#
#   tests/controls/pictures.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/pictures}
source bench/build-tool.sh
build_tool controls_gallery
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen build/tests/controls/controls_gallery "$out" 2>/dev/null
ls "$out"/*.png
