#!/usr/bin/env bash
# Renders real photographs to 1920 x 1080 with kelvanor-render and, in the same
# run and in alternating rounds, with peer tools; prints the median wall time
# and CPU time (hyperfine) and the peak memory (/usr/bin/time -v) of each.
# kelvanor-render runs three times on JPEG: as a change renders (two decoders
# for a large single-scan file where the second begins at a restart marker, or
# skips to its band with four cores or more; for a progressive 4:4:4 one whose
# luma and chroma scans are apart, one decodes the luma, the other the chroma),
# with --one-decoder (one decoder beside the scaler) and with --two-decoders
# (split wherever the file allows).
#   bench/render.sh [PHOTO_FOLDER]     (default: ../shared/testdata/photos)
# Environment: KELVANOR_RENDER (the tool; default build/kelvanor-render, built
# first), ROUNDS (default 5), RUNS per round (default 3), OUT_DIR (where
# the tools write; default a temporary folder in /tmp: on a disk, replacing a
# file costs its write-back, which /dev/shm leaves out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=$(cd "${1:-$root/../shared/testdata/photos}" && pwd)
rounds=${ROUNDS:-5}
runs=${RUNS:-3}
width=1920
height=1080

"$root/scripts/install-deps.sh" --bench >/dev/null

render=${KELVANOR_RENDER:-$root/build/kelvanor-render}
source "$root/bench/build-tool.sh"
[ -n "${KELVANOR_RENDER:-}" ] || build_tool kelvanor-render
# ImageMagick's own convert, whatever else is first on the PATH.
magick=/usr/bin/convert
[ -x "$magick" ] || magick=$(command -v convert)
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)

work=$(mktemp -d)
outdir=$(mktemp -d -p "${OUT_DIR:-$work}")
trap 'rm -rf "$work" "$outdir"' EXIT

# The inputs: the photographs as they are, a baseline copy of a progressive one
# (same pixels), copies of the baseline ones with a restart marker every row of
# MCUs (the second decoder begins at one), and a 12-megapixel 24-bit BMP.
inputs=()
for f in "$photos"/*.jpg; do inputs+=("$f"); done
progressive=$photos/seeding_by_Clements_Engelhardt.jpg
if [ -f "$progressive" ]; then
  jpegtran -copy all -outfile "$work/seeding-baseline.jpg" "$progressive"
  inputs+=("$work/seeding-baseline.jpg")
fi
for f in "${inputs[@]}"; do
  if [[ $(djpeg -verbose -outfile /dev/null "$f" 2>&1) == *"Start Of Frame 0xc0"* ]]; then
    jpegtran -copy all -restart 1 -outfile "$work/$(basename "$f" .jpg)-restart.jpg" "$f"
    inputs+=("$work/$(basename "$f" .jpg)-restart.jpg")
  fi
done
if [ -f "$photos/sunset_by_Aitzol_Berasategi.jpg" ]; then
  "$magick" "$photos/sunset_by_Aitzol_Berasategi.jpg" -type TrueColor "BMP3:$work/sunset.bmp"
  inputs+=("$work/sunset.bmp")
fi

# name|command, with IN for the input file and OUT for an output file.
tools=(
  "kelvanor-render|$render IN OUT.bmp $width $height"
  "kelvanor-render one decoder|$render IN OUT.bmp $width $height --one-decoder"
  "kelvanor-render two decoders|$render IN OUT.bmp $width $height --two-decoders"
  "djpeg -ppm (limit)|djpeg -ppm -outfile /dev/null IN"
  "djpeg -bmp|djpeg -bmp -outfile OUT.bmp IN"
  "ImageMagick Box|$magick IN -filter Box -resize ${width}x${height}! BMP3:OUT.bmp"
  "GraphicsMagick Box|gm convert IN -filter Box -resize ${width}x${height}! BMP3:OUT.bmp"
  "vips thumbnail|vips thumbnail IN OUT.ppm $width --height $height --size force"
  "Pillow BOX|$python -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').resize(($width, $height), Image.BOX).save(sys.argv[2])\" IN OUT.bmp"
)

results=$work/results.tsv
: > "$results"
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  for round in $(seq "$rounds"); do
    for t in "${!tools[@]}"; do
      label=${tools[$t]%%|*}
      command=${tools[$t]#*|}
      case "$name" in *.bmp) case "$label" in djpeg* | *decoder) continue ;; esac ;; esac
      command=${command//IN/\"$input\"}
      command=${command//OUT/\"$outdir/out$t\"}
      json=$work/time-$t.json
      hyperfine -N -w 1 -r "$runs" --export-json "$json" "$command" >/dev/null 2>&1 \
        || hyperfine -w 1 -r "$runs" --export-json "$json" "$command" >/dev/null
      "$python" -c 'import json, sys; r = json.load(open(sys.argv[1]))["results"][0]; [print(sys.argv[2], sys.argv[3], "time", t, sep="\t") for t in r["times"]]; print(sys.argv[2], sys.argv[3], "cpu", r["user"] + r["system"], sep="\t")' \
        "$json" "$name" "$t" >> "$results"
      if [ "$round" = 1 ]; then
        rss=$(eval /usr/bin/time -v "$command" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
        printf '%s\t%s\trss\t%s\n' "$name" "$t" "$rss" >> "$results"
      fi
    done
  done
done

echo "outputs written to $(df --output=fstype "$outdir" | tail -1) ($(dirname "$outdir"))"
labels=$(printf '%s\n' "${tools[@]}" | cut -d'|' -f1)
"$python" - "$results" "$labels" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
labels = sys.argv[2].split("\n")
times, cpu, rss = {}, {}, {}
for name, tool, kind, value in rows:
    if kind == "time":
        times.setdefault((name, int(tool)), []).append(float(value) * 1000)
    elif kind == "cpu":
        cpu.setdefault((name, int(tool)), []).append(float(value) * 1000)
    else:
        rss[(name, int(tool))] = int(value) / 1024
limit_tool = labels.index("djpeg -ppm (limit)")
names = list(dict.fromkeys(name for name, _, _, _ in rows))
print(f"{'input':38} {'tool':28} {'median ms':>10} {'CPU ms':>8} {'runs':>5} {'peak MiB':>9} {'x djpeg -ppm':>13}")
for name in names:
    limit = statistics.median(times[(name, limit_tool)]) if (name, limit_tool) in times else None
    for tool, label in enumerate(labels):
        if (name, tool) not in times:
            continue
        median = statistics.median(times[(name, tool)])
        ratio = f"{median / limit:13.2f}" if limit else f"{'':13}"
        cpu_ms = statistics.median(cpu[(name, tool)])
        print(f"{name:38} {label:28} {median:10.1f} {cpu_ms:8.1f} {len(times[(name, tool)]):5d} {rss[(name, tool)]:9.1f} {ratio}")
    print()
PY
