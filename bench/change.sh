#!/usr/bin/env bash
# The time a user waits for "Bild wechseln": from `kelvanor --next` reaching the
# running program to the end of the change (the installer has returned), as
# the program measures it for this benchmark (KELVANOR_CHANGE_TIMES), and the
# part of it until the wallpaper file is in place (the installer is called). For each
# photo a hit (its picture rendered ahead) and a miss (the file rendered ahead
# removed first), beside `djpeg -ppm` of the same photo in the same run, on a
# private X server of 1920 x 1080 (the bare X11 installer). Medians.
#   bench/change.sh [PHOTO_FOLDER]     (default: ../shared/testdata/photos)
# Environment: ROUNDS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=$(cd "${1:-$root/../shared/testdata/photos}" && pwd)
rounds=${ROUNDS:-5}
cd "$root"
"$root/scripts/install-deps.sh" --bench >/dev/null
source "$root/bench/build-tool.sh"
build_tool kelvanor
source tests/scenario/lib.sh build/kelvanor
python=/usr/bin/python3

start_x 1920x1080
make_folders
# Each photo follows a small picture, so that in catalogue order every second
# change shows a photo and the ones between are cheap.
n=0
for photo in "$photos"/*.jpg; do
  n=$((n + 1))
  convert -size 40x30 xc:gray "$pictures/$(printf '%02d' "$n")a.jpg"
  cp "$photo" "$pictures/$(printf '%02d' "$n")b-$(basename "$photo")"
done
write_settings Wechselzeit=0 BildZufall=0 Position=$((2 * n - 1))
times=$work/times
: > "$times"
program_env+=(KELVANOR_CHANGE_TIMES="$times")
start_program
ahead=$work/home/data/kelvanor
catalogue=()
while IFS= read -r f; do catalogue+=("$pictures/$f"); done < <(ls "$pictures" | grep -v '^kelvanor\.bmp$' | LC_ALL=C sort -f)

# The description names the picture last.
rendered_ahead() { [ "$(tail -c "${#1}" "$ahead/ahead.txt" 2>/dev/null)" = "$1" ] && [ -f "$ahead/ahead.bmp" ]; }
changes_done() { [ "$(wc -l < "$times")" -gt "$1" ]; }
# Waits until the picture the next change shows is rendered ahead.
ready_for() { wait_until 60 rendered_ahead "$1" || fail "nothing rendered ahead for $1"; }
change() {
  local before
  before=$(wc -l < "$times")
  run_program --next
  wait_until 60 changes_done "$before" || fail "the change did not end"
  tail -1 "$times"
}

results=$work/results.tsv
: > "$results"
for round in $(seq "$rounds"); do
  for kind in hit miss; do
    for ((i = 0; i < 2 * n; i++)); do
      picture=${catalogue[$i]}
      ready_for "$picture"
      case "$picture" in *b-*) ;; *) change >/dev/null; continue ;; esac
      # Before the change: after it the program renders the next picture ahead.
      start=$(date +%s%N)
      djpeg -ppm -outfile /dev/null "$picture"
      took=$((($(date +%s%N) - start) / 1000))
      printf '%s\tdjpeg\t%s\t%s\n' "${picture##*b-}" "$took" "$took" >> "$results"
      [ "$kind" = miss ] && rm -f "$ahead/ahead.bmp" "$ahead/ahead.txt"
      read -r file total < <(change)
      printf '%s\t%s\t%s\t%s\n' "${picture##*b-}" "$kind" "$file" "$total" >> "$results"
    done
  done
done

"$python" - "$results" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    name, kind, file, total = line.split("\t")
    times.setdefault((name, kind), []).append((int(file) / 1000, int(total) / 1000))
names = list(dict.fromkeys(name for name, _ in times))
def median(name, kind, part):
    return statistics.median(t[part] for t in times[(name, kind)])
print("ms, medians; 'file' = until the wallpaper file is in place, 'change' = until the installer returned")
print(f"{'photo':40} {'djpeg -ppm':>10} {'hit file':>9} {'hit change':>11} {'miss file':>10} {'miss change':>12}"
      f" {'hit x':>6} {'miss x':>7} {'file hit x':>11} {'file miss x':>12}")
ratios = {k: [] for k in ("hit", "miss", "hit file", "miss file")}
for name in names:
    d = median(name, "djpeg", 1)
    hf, hc, mf, mc = median(name, "hit", 0), median(name, "hit", 1), median(name, "miss", 0), median(name, "miss", 1)
    for key, value in (("hit", hc), ("miss", mc), ("hit file", hf), ("miss file", mf)):
        ratios[key].append(value / d)
    print(f"{name:40} {d:10.1f} {hf:9.1f} {hc:11.1f} {mf:10.1f} {mc:12.1f}"
          f" {hc / d:6.2f} {mc / d:7.2f} {hf / d:11.2f} {mf / d:12.2f}")
m = {key: statistics.median(values) for key, values in ratios.items()}
print(f"file in place hit ratio vs djpeg -ppm: {m['hit file']:.2f} (miss: {m['miss file']:.2f})")
print(f"change hit ratio vs djpeg -ppm: {m['hit']:.2f} (miss: {m['miss']:.2f})")
PY
