#!/usr/bin/env bash
# Preview latency, file to bitmap: kelvanor-preview loads each test photograph
# the way the preview does (JPEG at the smallest DCT scale M/8 that still gives
# 320 x 240), against djpeg decoding the same file at the same scale, in the
# same hyperfine runs (alternating rounds, so that a busy machine weighs on
# both alike); prints the median wall time, the mean CPU time (user + system)
# and the ratio of the medians (goal: at most 1.3). A 24-bit BMP made from one
# photograph is timed against reading its bytes with cat.
#   bench/preview.sh [PHOTO_FOLDER]     (default: ../shared/testdata/photos)
# Environment: KELVANOR_PREVIEW (the tool; default build/kelvanor-preview,
# built first), ROUNDS (default 4), RUNS per round (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=$(cd "${1:-$root/../shared/testdata/photos}" && pwd)
rounds=${ROUNDS:-4}
runs=${RUNS:-5}

"$root/scripts/install-deps.sh" >/dev/null

preview=${KELVANOR_PREVIEW:-$root/build/kelvanor-preview}
source "$root/bench/build-tool.sh"
[ -n "${KELVANOR_PREVIEW:-}" ] || build_tool kelvanor-preview
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs=()
for f in "$photos"/*.jpg; do inputs+=("$f"); done
if [ -f "$photos/sunset_by_Aitzol_Berasategi.jpg" ]; then
  djpeg -bmp -outfile "$work/sunset.bmp" "$photos/sunset_by_Aitzol_Berasategi.jpg"
  inputs+=("$work/sunset.bmp")
fi

echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-38s %-10s %-5s %-6s %10s %10s %10s %10s %6s\n' \
  input pixels scale peer "ours ms" "peer ms" "ours CPU" "peer CPU" ratio
for input in "${inputs[@]}"; do
  read -r width height scale _ < <("$preview" "$input")
  case "$input" in
    *.bmp) peer="cat $input" ;;
    *) peer="djpeg -scale $scale -outfile /dev/null $input" ;;
  esac
  ours="$preview $input"
  jsons=()
  for round in $(seq "$rounds"); do
    json=$work/round-$round.json
    if [ $((round % 2)) = 1 ]; then first=$ours second=$peer; else first=$peer second=$ours; fi
    hyperfine -N -w 1 -r "$runs" --output=null --export-json "$json" "$first" "$second" \
      >/dev/null 2>"$work/hyperfine.log" || { cat "$work/hyperfine.log" >&2; exit 1; }
    jsons+=("$json:$((round % 2))")
  done
  "$python" - "$(basename "$input")" "${width}x$height" "$scale" "${peer%% *}" "${jsons[@]}" <<'PY'
import json, statistics, sys
name, pixels, scale, peer = sys.argv[1:5]
wall = {"ours": [], "peer": []}
cpu = {"ours": [], "peer": []}
for arg in sys.argv[5:]:
    path, odd = arg.rsplit(":", 1)
    order = ["ours", "peer"] if odd == "1" else ["peer", "ours"]
    for who, result in zip(order, json.load(open(path))["results"]):
        wall[who] += [t * 1000 for t in result["times"]]
        cpu[who].append((result["user"] + result["system"]) * 1000)  # this round's mean
ours, theirs = statistics.median(wall["ours"]), statistics.median(wall["peer"])
print(f"{name:38} {pixels:10} {scale:5} {peer:6} {ours:10.1f} {theirs:10.1f} "
      f"{statistics.mean(cpu['ours']):10.1f} {statistics.mean(cpu['peer']):10.1f} {ours / theirs:6.2f}")
PY
done
