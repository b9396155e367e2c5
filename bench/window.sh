#!/usr/bin/env bash
# Times showing the settings window on a catalogue of 100,000 pictures against
# the catalogue's own scan, alternating in one process; goal: show <= 0.25 x scan.
# Usage: bench/window.sh [RUNS]   (builds its tool in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
bench=build/kelvanor-window-bench
source bench/build-tool.sh
build_tool kelvanor-window-bench

tree=$(mktemp -d /tmp/kelvanor-window.XXXXXX)
trap 'rm -rf "$tree"' EXIT
# 1,000 folders of 100 pictures, hard links to a small JPEG (one per top
# folder: a file takes only so many links), so the preview that opens with the
# window has a real picture to show.
python3 - "$tree" <<'PY'
import base64, os, sys
root = sys.argv[1]
data = base64.b64decode(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hn"
        "Pk1xeXBkeFxlZ2P/2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2Nj"
        "Y2P/wAARCAAGAAgDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAL/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAA"
        "AAAAAAAAAAAABAX/xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCgFIF//9k=")
pictures = os.path.join(root, "bilder")
n = 0
for a in range(10):
    jpeg = os.path.join(root, f"vorlage{a}.jpeg")
    with open(jpeg, "wb") as f:
        f.write(data)
    for b in range(10):
        for c in range(10):
            d = os.path.join(pictures, f"ordner{a}", f"sub{b}", f"tief{c}")
            os.makedirs(d)
            for i in range(100):
                os.link(jpeg, os.path.join(d, f"bild_{a}{b}{c}_{i:03d}.jpg"))
                n += 1
print(f"tree: {n} pictures in {pictures}", file=sys.stderr)
PY

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" "$tree/bilder/" "$runs" 2> >(grep -v "does not support\|systemTrayWindowChanged" >&2)
