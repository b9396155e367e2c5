#!/usr/bin/env bash
# Times the catalogue scan against find(1) on a tree of 100,000 files.
# Usage: bench/scan.sh [RUNS]   (builds its tool in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
bench=build/kelvanor-scan-bench
source bench/build-tool.sh
build_tool kelvanor-scan-bench

tree=$(mktemp -d /tmp/kelvanor-scan.XXXXXX)
trap 'rm -rf "$tree"' EXIT
python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
exts = ["jpg", "JPG", "jpeg", "Jpeg", "bmp", "BMP", "gif", "png", "txt", "jpg.txt", "tif", "html"]
n = 0
for a in range(10):
    for b in range(10):
        for c in range(10):
            d = os.path.join(root, f"ordner{a}", f"sub{b}", f"tief{c}")
            os.makedirs(d)
            for i in range(100):
                prefix = "." if i % 25 == 0 else ""
                name = f"{prefix}bild_{a}{b}{c}_{i:03d}.{exts[(i + a + b + c) % len(exts)]}"
                open(os.path.join(d, name), "w").close()
                n += 1
print(f"tree: {n} files in {root}", file=sys.stderr)
PY

expected=$(find "$tree" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' \) | wc -l)
got=$("$bench" "$tree/")
[ "$got" = "$expected" ] || { echo "scan found $got pictures, find $expected" >&2; exit 1; }
echo "pictures: $got"

ms() { # runs a command, prints its wall time in milliseconds
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  local t1=$EPOCHREALTIME
  echo "(${t1/./} - ${t0/./}) / 1000" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Warm the cache, then alternate the two so that both see the same machine state.
"$bench" "$tree/" >/dev/null; find "$tree" -type f >/dev/null
scan_times=(); find_times=()
for ((i = 0; i < runs; i++)); do
  scan_times+=("$(ms "$bench" "$tree/")")
  find_times+=("$(ms find "$tree" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' \))")
done
scan_median=$(printf '%s\n' "${scan_times[@]}" | median)
find_median=$(printf '%s\n' "${find_times[@]}" | median)
printf 'scan median: %.1f ms (%d runs)\n' "$scan_median" "$runs"
printf 'find median: %.1f ms (%d runs)\n' "$find_median" "$runs"
printf 'scan ratio vs find: %.2f\n' "$(echo "$scan_median / $find_median" | bc -l)"
