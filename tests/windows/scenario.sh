#!/usr/bin/env bash
# The unpacked Windows package under Wine, from a folder outside the build and
# without any path to the build's DLLs: a program without a console window of
# its own that still answers --help; it starts from a folder holding
# Kelvanor.ini and a picture folder written the Windows way (with "\"),
# changes the wallpaper when due, renders the next one ahead into the local
# application data, takes --next and --quit from later starts, installs the
# wallpaper in the user's registry, keeps its log and writes its end entry
# when the logon ends.
#   tests/windows/scenario.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
zip=$(ls "$build"/kelvanor-*-windows-x64.zip)
work=$(mktemp -d)
program=
cleanup() {
  # A program left running by a failure would keep Wine's server (and the next test) waiting.
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    wineserver -k
  fi
  [ -n "${KEEP_SCENARIO:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# As a user starts it: Qt's Windows platform, no path to the prefix's DLLs.
unset WINEPATH WINEQT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.txt "$app/Kelvanor.ini" "$WINEPREFIX"/drive_c/users/*/AppData/Local/kelvanor/ahead.txt; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; echo >&2; }
  done
  echo "--- files: $(ls "$app" "$app/Bilder" 2>&1 | tr '\n' ' ')" >&2
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    echo "--- the program runs; its windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
  fi
  exit 1
}
wait_until() { # wait_until SECONDS COMMAND...
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.5; done
}

(cd "$work" && unzip -q "$zip")
app="$work/Kelvanor"
mkdir "$app/Bilder"
convert -size 40x30 "xc:rgb(200,30,40)" "$app/Bilder/rot.jpg"
convert -size 40x30 "xc:rgb(30,200,40)" "$app/Bilder/gruen.jpg"
user=$(id -un)
windows() { echo "Z:$1" | sed 's#/#\\#g'; } # a Unix path as Wine's drive Z: shows it
printf '[%s]\r\nBilderverzeichnis=%s\\\r\nWechselzeit=6\r\nProtokoll=1\r\nErweiterung=log\r\n' \
  "$user" "$(windows "$app/Bilder")" > "$app/Kelvanor.ini"

# A Windows program: no console window opens with it.
subsystem=$(x86_64-w64-mingw32-objdump -p "$app/kelvanor.exe" | sed -n 's/^Subsystem\s*\(.*\)$/\1/p')
case "$subsystem" in *"(Windows GUI)") ;; *) fail "kelvanor.exe is no GUI program: $subsystem" ;; esac

[ -f "$WINEPREFIX/system.reg" ] || wineboot --init > "$work/wineboot.txt" 2>&1
# Its replies still reach whoever started it, with the paths the Windows way.
wine "$app/kelvanor.exe" --help > "$work/help.txt" 2>&1 || fail "--help failed"
grep -qF "Einstellungen       $(windows "$app/Kelvanor.ini") " "$work/help.txt" || fail "--help names no Windows path"
# The local application data holds only the picture rendered ahead there.
data=$(tr -d '\r' < "$work/help.txt" | grep -a -A1 '^  Programmdaten ')
case "$data" in
  # The "ä" in the code page the output is redirected in.
  *'\AppData\Local\kelvanor\'$'\n''                      (das n'?*'chste Bild vorab berechnet)') ;;
  *) fail "--help says of the local application data: $data" ;;
esac
wine reg delete 'HKCU\Control Panel\Desktop' /v Wallpaper /f > /dev/null 2>&1 || true
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/kelvanor
wine "$app/kelvanor.exe" > "$work/program.txt" 2>&1 &
program=$!

position() { sed -n 's/^Position=\([0-9]*\)\r$/\1/p' "$app/Kelvanor.ini"; }
has_position() { [ -n "$(position)" ]; }
moved_on() { [ "$(position)" != "$first" ]; }
wait_until 60 test -f "$app/Bilder/kelvanor.bmp" || fail "no wallpaper file after the due change"
wait_until 20 has_position || fail "no position stored"
first=$(position)
wine "$app/kelvanor.exe" --next > "$work/next.txt" 2>&1 || fail "--next was not handed over"
wait_until 20 moved_on || fail "--next changed nothing"

wine reg export 'HKCU\Control Panel\Desktop' "$work/desktop.reg" > /dev/null 2>&1
wallpaper=$(iconv -f UTF-16LE -t UTF-8 "$work/desktop.reg" | tr -d '\r' | sed -n 's/^"Wallpaper"="\(.*\)"$/\1/p')
expected=$(windows "$app/Bilder/kelvanor.bmp" | sed 's#\\#\\\\#g') # .reg files double "\"
[ "$wallpaper" = "$expected" ] || fail "the registry names '$wallpaper', not '$expected'"
# The next picture rendered ahead lies in the local application data, no XDG folder.
local_data=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local)/kelvanor
wait_until 20 test -f "$local_data/ahead.bmp" || fail "no ahead.bmp in $local_data"

wine "$app/kelvanor.exe" --quit > "$work/quit.txt" 2>&1 || fail "--quit was not handed over"
wait_until 30 sh -c "! kill -0 $program 2>/dev/null" || fail "the program did not end on --quit"
wineserver -w
log="$app/$user.log"
[ -f "$log" ] || fail "no log $log"
# Each run's line: its start and end dates and times and its length, as the user's locale writes them.
complete_runs() { awk -F '\t' 'NF == 5 { n++ } END { print n + 0 }' "$log"; }
[ "$(complete_runs)" = 1 ] || fail "the log after --quit: $(cat "$log")"

# The end of the logon ends the program in order, with its end entry.
wine "$app/kelvanor.exe" > "$work/second.txt" 2>&1 &
program=$!
started() { [ "$(grep -c . "$log")" = 2 ]; }
wait_until 30 started || fail "the second run wrote no start entry"
wineboot --end-session > "$work/end-session.txt" 2>&1
wait_until 30 sh -c "! kill -0 $program 2>/dev/null" || fail "the program did not end with the session"
wineserver -w
[ "$(complete_runs)" = 2 ] || fail "the log after the end of the session: $(cat "$log")"
ls "$app"/*.tmp > /dev/null 2>&1 && fail "temporary files left: $(ls "$app"/*.tmp)"
echo "1 passed, 0 failed"
