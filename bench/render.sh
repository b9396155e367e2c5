#!/usr/bin/env bash
# Renders real photographs to 1920 x 1080 with kelvanor-render and, in the same
# run and in alternating rounds, with peer tools; prints the median wall time
# and CPU time (hyperfine) and the peak memory (/usr/bin/time -v) of each.
# kelvanor-render runs three times on JPEG: as a change renders (two decoders
# for a large single-scan file where the second begins at a restart marker, or
# skips to its band with four cores or more; for a progressive 4:4:4 one whose
# luma and chroma scans are apart, one decodes the luma, the other the chroma),
# with --one-decoder (one decoder beside the scaler) and with --two-decoders
# (split wherever the file allows). The other kinds (PNG, WebP, AVIF, HEIC,
# JPEG XL) are copies of a photograph of at least 12 megapixels (the sunset,
# else the first one that large), each rendered beside its format's reference
# decoder writing the whole picture (marked "limit").
#   bench/render.sh [PHOTO_FOLDER]     (default: ../shared/testdata/photos)
# Environment: KELVANOR_RENDER (the tool; default build/kelvanor-render, built
# first), ROUNDS (default 5), RUNS per round (default 3), ONLY (an extended
# regular expression: only the inputs whose names match), OUT_DIR (where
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

# The other kinds, encoded from a photograph of at least 12 megapixels.
large=$photos/sunset_by_Aitzol_Berasategi.jpg
if [ ! -f "$large" ]; then
  large=
  for f in "$photos"/*.jpg; do
    read -r w h < <(identify -format '%w %h\n' "$f")
    if [ $((w * h)) -ge 12000000 ]; then large=$f; break; fi
  done
fi
if [ -n "$large" ]; then
  base=$(basename "$large" .jpg)
  djpeg -ppm -outfile "$work/$base.ppm" "$large"
  pnmtopng "$work/$base.ppm" >"$work/$base.png"
  cwebp -quiet -q 90 "$work/$base.png" -o "$work/$base.webp"
  avifenc -s 8 -j 2 "$work/$base.png" "$work/$base.avif" >/dev/null
  heif-enc -q 85 -p preset=ultrafast "$work/$base.png" -o "$work/$base.heic" >/dev/null
  cjxl -q 90 "$work/$base.png" "$work/$base.jxl" >/dev/null 2>&1
  rm "$work/$base.ppm"
  inputs+=("$work/$base".{png,webp,avif,heic,jxl})
fi
if [ -n "${ONLY:-}" ]; then
  selected=()
  for f in "${inputs[@]}"; do [[ $(basename "$f") =~ $ONLY ]] && selected+=("$f"); done
  inputs=("${selected[@]}")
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
# The reference decoder of each other kind, writing the whole picture
# (AVIF and HEIC as raw YUV: their tools write no PPM).
declare -A reference=(
  [png]="pngtopnm (limit)|pngtopnm IN >OUT.ppm"
  [webp]="dwebp -ppm (limit)|dwebp -quiet -ppm IN -o OUT.ppm"
  [avif]="avifdec (limit)|avifdec IN OUT.y4m"
  [heic]="heif-convert (limit)|heif-convert IN OUT.y4m"
  [jxl]="djxl (limit)|djxl IN OUT.ppm"
)

# The tools that run on an input: label|command each.
tools_for() {
  local name=$1
  case "$name" in
    *.jpg) printf '%s\n' "${tools[@]}" ;;
    *.bmp) printf '%s\n' "${tools[@]}" | grep -v -e '^djpeg' -e 'decoders\?|' ;;
    *) printf '%s\n' "${tools[0]}" "${reference[${name##*.}]}" ;;
  esac
}

results=$work/results.tsv
: > "$results"
for input in "${inputs[@]}"; do
  name=$(basename "$input")
  for round in $(seq "$rounds"); do
    mapfile -t input_tools < <(tools_for "$name")
    for entry in "${input_tools[@]}"; do
      label=${entry%%|*}
      command=${entry#*|}
      t=${label// /_}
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
"$python" - "$results" <<'PY'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
times, cpu, rss = {}, {}, {}
for name, tool, kind, value in rows:
    label = tool.replace("_", " ")
    if kind == "time":
        times.setdefault((name, label), []).append(float(value) * 1000)
    elif kind == "cpu":
        cpu.setdefault((name, label), []).append(float(value) * 1000)
    else:
        rss[(name, label)] = int(value) / 1024
names = list(dict.fromkeys(name for name, _, _, _ in rows))
print(f"{'input':38} {'tool':28} {'median ms':>10} {'CPU ms':>8} {'runs':>5} {'peak MiB':>9} {'x limit':>8}")
for name in names:
    labels = list(dict.fromkeys(label for (n, label) in times if n == name))
    limits = [statistics.median(times[(name, label)]) for label in labels if label.endswith("(limit)")]
    for label in labels:
        median = statistics.median(times[(name, label)])
        ratio = f"{median / limits[0]:8.2f}" if limits else f"{'':8}"
        cpu_ms = statistics.median(cpu[(name, label)])
        print(f"{name:38} {label:28} {median:10.1f} {cpu_ms:8.1f} {len(times[(name, label)]):5d} {rss[(name, label)]:9.1f} {ratio}")
    print()
PY
