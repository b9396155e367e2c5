#!/usr/bin/env bash
# The whole program on a bare X server: it starts, changes the wallpaper three
# seconds later onto the root window, stores the position, and on SIGTERM
# writes the end entry of the start-stop log.
set -euo pipefail
program=$1
work=$(mktemp -d /tmp/kelvanor-scenario.XXXXXX)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private X server on a free display.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 320x200x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&"$fd" || fail "Xvfb did not start"
export DISPLAY=:$display

mkdir -p "$work/app" "$work/bilder" "$work/home"
cp "$program" "$work/app/kelvanor"
convert -size 40x30 xc:'rgb(200,30,40)' "$work/bilder/rot.jpg"
user=$(id -un)
printf '[%s]\r\nBilderverzeichnis=%s/bilder/\r\nWechselzeit=6\r\nProtokoll=1\r\nErweiterung=log\r\n' \
  "$user" "$work" > "$work/app/Kelvanor.ini"

HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CURRENT_DESKTOP= XDG_SESSION_DESKTOP= DESKTOP_SESSION= \
  WAYLAND_DISPLAY= QT_QPA_PLATFORM=xcb LC_ALL=C "$work/app/kelvanor" >"$work/out.log" 2>&1 &
program_pid=$!

# The first change comes three seconds after start.
for _ in $(seq 1 40); do
  grep -q '^Position=0' "$work/app/Kelvanor.ini" 2>/dev/null && break
  sleep 0.25
done
grep -q '^Position=0' "$work/app/Kelvanor.ini" || { cat "$work/out.log"; fail "no change stored"; }
[ -f "$work/bilder/kelvanor.bmp" ] || fail "no wallpaper file"

pixel=$(xwd -root -silent | convert xwd:- -format '%[pixel:p{160,100}]' info:)
# JPEG may move a channel by a few steps.
read -r r g b < <(echo "$pixel" | tr -c '0-9\n' ' ')
near() { [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 4 ]; }
near "$r" 200 && near "$g" 30 && near "$b" 40 || fail "root window shows $pixel"

kill -TERM "$program_pid"
wait "$program_pid" || fail "program ended with an error"
program_pid=
log=$(cat "$work/app/$user.log")
[[ "$log" =~ ^[0-9/]+$'\t'[0-9:]+$'\t'[0-9/]+$'\t'[0-9:]+$'\t'00:00:[0-9]{2}$'\r'$ ]] || fail "log holds: $log"
echo "1 passed, 0 failed"
