#!/usr/bin/env bash
# The program on a Wayland desktop (a headless sway, its monitor at scale 2):
# on Wayland itself where no X server is there, and through Xwayland where one
# is. Either way the wallpaper has the monitor's device pixels, not the
# compositor's logical size, which Xwayland would show blown up and soft.
source "$(dirname "$0")/lib.sh"

sway_pid=
stop_sway() {
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null || true
  sway_pid=
}
trap 'stop_sway; cleanup' EXIT

make_folders a_rot:200,30,40
mkdir "$work/sway"
runtime=$work/run
# Under root, the session is nobody's (sway refuses root, and Xwayland lets
# only its own user in): compositor and program run as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown -R nobody:nogroup "$work"/*
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  user=nobody
fi

# start_sway enable|disable: sway with Xwayland on or off; sets WAYLAND_DISPLAY,
# and DISPLAY when Xwayland is on.
start_sway() {
  printf 'xwayland %s\noutput HEADLESS-1 mode 3840x2160 scale 2\nexec sh -c '\''echo "$DISPLAY" >%s/display'\''\n' \
    "$1" "$work/sway" >"$work/sway/config"
  rm -f "$work/sway/display"
  env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK HOME="$work/sway" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$work/sway/config" >"$work/sway/log" 2>&1 &
  sway_pid=$!
  wait_until 20 test -s "$work/sway/display" -o -e "$work/sway/display" || fail "sway did not start: $(cat "$work/sway/log")"
  local socket
  socket=$(cd "$runtime" && ls wayland-? 2>/dev/null | head -1)
  [ -n "$socket" ] || fail "sway has no Wayland socket"
  wayland=$socket
  display=$(cat "$work/sway/display")
}

# wayland_program ARGS...: the program as a sway session starts it, with the
# session type in $session_type (a session started without logind has none),
# and Qt's platform as $platform gives it (empty: the program chooses).
wayland_program() {
  env -u QT_QPA_PLATFORM ${platform:+QT_QPA_PLATFORM=$platform} HOME="$work/home" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="$work/home/data" \
    XDG_CONFIG_HOME="$work/home/config" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE="$session_type" \
    WAYLAND_DISPLAY="$wayland" DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS= LC_ALL=C \
    "${as_user[@]}" "$app/kelvanor" "$@"
}

wallpaper=$pictures/kelvanor.bmp
wallpaper_size() { identify -format '%wx%h' "$wallpaper" 2>/dev/null; }

# change_and_measure WHAT [PLATFORM...]: --next starts the program and
# changes; the size is read, and --quit ends it. Once with each session type
# and the program's own choice, then once with each platform given.
change_and_measure() {
  local what=$1
  shift
  platform=
  for session_type in wayland ""; do
    change_and_measure_once "$what (session type \"$session_type\")"
  done
  for platform in "$@"; do
    change_and_measure_once "$what (QT_QPA_PLATFORM=$platform)"
  done
  platform=
}
change_and_measure_once() {
  rm -f "$wallpaper"
  wayland_program --next >>"$work/out.log" 2>&1 &
  program_pid=$!
  wait_until 30 test -s "$wallpaper" || fail "$1: no wallpaper"
  wait_until 10 test "$(wallpaper_size)" = 3840x2160 || fail "$1: the wallpaper is $(wallpaper_size), not 3840x2160"
  wayland_program --quit >>"$work/out.log" 2>&1 || fail "$1: --quit did not hand over"
  expect_end 0
}

write_settings Wechselzeit=0
[ ${#as_user[@]} -eq 0 ] || chown nobody "$app/Kelvanor.ini"

start_sway disable
[ -z "$display" ] || fail "sway started Xwayland"
change_and_measure "on Wayland"
stop_sway

start_sway enable
[ -n "$display" ] || fail "sway has no Xwayland"
change_and_measure "through Xwayland" xcb
stop_sway
echo "1 passed, 0 failed"
