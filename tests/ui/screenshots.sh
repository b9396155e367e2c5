#!/usr/bin/env bash
# Pictures of the settings window and the preview (PNG) at 100, 125, 150 and
# 200 % screen scaling, for a look by eye. Not part of the tests.
# Usage: tests/ui/screenshots.sh [OUT_FOLDER]   (default build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/screenshots}
tool=build/tests/ui/ui_screenshots
source bench/build-tool.sh
build_tool ui_screenshots
mkdir -p "$out"
for percent in 100 125 150 200; do
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$(echo "scale=2; $percent / 100" | bc) \
    "$tool" "$out" "kelvanor-$percent" 2> >(grep -v "does not support\|systemTrayWindowChanged" >&2)
done
ls "$out"/*.png
