#!/usr/bin/env bash
# Writes the layouts of a photo that a change can split between two decoders
# beyond the plain baseline one, for bench/change.sh and bench/render.sh:
#   restart-NAME.jpg     the baseline photo with a restart marker every MCU row
#                        (jpegtran, lossless);
#   dc-apart-444-NAME.jpg  the progressive photo re-encoded at 4:4:4 with one DC
#                        scan per component, as some encoders write it.
#   bench/photo-variants.sh OUT_FOLDER [BASELINE_PHOTO [PROGRESSIVE_PHOTO]]
# Defaults: the Kleiber and seeding photos of ../shared/testdata/photos.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: bench/photo-variants.sh OUT_FOLDER [BASELINE_PHOTO [PROGRESSIVE_PHOTO]]}
photos=$root/../shared/testdata/photos
baseline=${2:-$photos/Kleiber_by_Lukas_Baubkus.jpg}
progressive=${3:-$photos/seeding_by_Clements_Engelhardt.jpg}
"$root/scripts/install-deps.sh" --bench >/dev/null
mkdir -p "$out"

jpegtran -copy none -restart 1 -outfile "$out/restart-$(basename "$baseline")" "$baseline"

# libjpeg's own progression, with the interleaved DC scans split by component.
scans=$(mktemp)
trap 'rm -f "$scans"' EXIT
cat >"$scans" <<'SCANS'
0: 0 0 0 1;
1: 0 0 0 1;
2: 0 0 0 1;
0: 1 5 0 2;
2: 1 63 0 1;
1: 1 63 0 1;
0: 6 63 0 2;
0: 1 63 2 1;
0: 0 0 1 0;
1: 0 0 1 0;
2: 0 0 1 0;
2: 1 63 1 0;
1: 1 63 1 0;
0: 1 63 1 0;
SCANS
djpeg -ppm "$progressive" | cjpeg -quality 92 -sample 1x1 -scans "$scans" -outfile "$out/dc-apart-444-$(basename "$progressive")"
ls -l "$out"
