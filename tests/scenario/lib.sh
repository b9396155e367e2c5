# Shared steps of the whole-program scenarios: a private X server, a program
# folder with its own settings file, a tray host, the screen read back.
# Every wait polls with a generous limit, so a loaded machine only makes a
# scenario slower, never wrong.
# shellcheck shell=bash

set -euo pipefail

program=$1
work=$(mktemp -d /tmp/kelvanor-scenario.XXXXXX)
user=$(id -un)
app=$work/app
pictures=$work/bilder
xvfb_pid=
program_pid=
tray_pid=
wm_pid=
bus_pid=
bus_address=
# Every process the scenario starts inherits this mark, the services a session
# bus starts for it too, so that its end can tell whether any of them remains.
export KELVANOR_SCENARIO="$work"

# The processes whose environment holds VARIABLE=VALUE (builtins only, so that
# the search itself, which would inherit the mark, is none of them).
processes_with() {
  local environ entry
  for environ in /proc/[0-9]*/environ; do
    while IFS= read -r -d '' entry; do
      if [ "$entry" = "$1=$2" ]; then
        environ=${environ#/proc/}
        echo "${environ%/environ}"
        break
      fi
    done 2>/dev/null <"$environ" || true
  done
}

# Ends the session bus and every process that uses it (xfconfd, which the bus
# started, lives on otherwise and writes into the removed folder).
end_bus() {
  [ -n "$bus_pid" ] || return 0
  kill $(processes_with DBUS_SESSION_BUS_ADDRESS "$bus_address") "$bus_pid" 2>/dev/null || true
  bus_pid=
}
session_bus_pid=
session_bus=

cleanup() {
  local pid
  for pid in "$program_pid" "$tray_pid" "$wm_pid" "$session_bus_pid" $(bus_children) "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  end_bus
  # Nothing the scenario started may outlive it.
  wait_until 10 session_ended || {
    echo "FAIL: left running after the scenario:" >&2
    ps -o pid,ppid,args -p "$(processes_with KELVANOR_SCENARIO "$work" | paste -sd,)" >&2 || true
    kill -KILL $(processes_with KELVANOR_SCENARIO "$work") 2>/dev/null || true
    rm -rf "$work"
    exit 1
  }
  rm -rf "$work"
}
session_ended() { [ -z "$(processes_with KELVANOR_SCENARIO "$work")" ]; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- visible windows:" >&2
  visible_windows >&2 || true
  [ -n "${KELVANOR_SCENARIO_SHOTS:-}" ] && xwd -root -silent | convert xwd:- "$KELVANOR_SCENARIO_SHOTS" || true
  if [ -s "$work/out.log" ]; then
    echo "--- program output:" >&2
    cat "$work/out.log" >&2
  fi
  exit 1
}

# wait_until SECONDS COMMAND...: true as soon as COMMAND is.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# A private X server on a free display.
start_x() {
  local fd display
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${1:-1280x800}x24" -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <&"$fd" || fail "Xvfb did not start"
  export DISPLAY=:$display
}

# The program folder and the picture folder with one picture per colour given
# as "name:r,g,b".
make_folders() {
  mkdir -p "$app" "$pictures" "$work/home" "$work/run"
  chmod 700 "$work/run"
  cp "$program" "$app/kelvanor"
  local picture
  for picture in "$@"; do
    convert -size 40x30 "xc:rgb(${picture#*:})" "$pictures/${picture%%:*}.jpg"
  done
}

# write_settings KEY=VALUE...: the user's section of Kelvanor.ini.
write_settings() {
  {
    printf '[%s]\r\n' "$user"
    printf 'Bilderverzeichnis=%s/\r\n' "$pictures"
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >"$app/Kelvanor.ini"
}

# The program's surroundings: its own runtime folder (so it never meets
# another test's program), no desktop, no session bus, the C locale.
program_env=(env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/home/data"
  XDG_CONFIG_HOME="$work/home/config" XDG_CURRENT_DESKTOP= XDG_SESSION_DESKTOP= DESKTOP_SESSION=
  WAYLAND_DISPLAY= DBUS_SESSION_BUS_ADDRESS= QT_QPA_PLATFORM=xcb LC_ALL=C)

run_program() { "${program_env[@]}" "$app/kelvanor" "$@"; }

# In the background; program_pid is the program itself (env execs it).
start_program() {
  "${program_env[@]}" "$app/kelvanor" "$@" >>"$work/out.log" 2>&1 &
  program_pid=$!
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# Waits for the program's end and checks its status.
expect_end() {
  local expected=${1:-0} status=0
  wait_until 20 program_ended || fail "the program did not end"
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" -eq "$expected" ] || fail "the program ended with status $status"
}

# A private session bus (xfwm4 reads its settings through xfconfd on it).
start_bus() {
  local fd
  exec {fd}< <(env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    dbus-daemon --session --fork --print-address=1 --print-pid=1 2>"$work/bus.log")
  read -r -t 20 bus_address <&"$fd" && read -r -t 20 bus_pid <&"$fd" || fail "dbus-daemon did not start: $(cat "$work/bus.log")"
  exec {fd}<&-
}

# start_wm openbox|xfwm4: a window manager with its default settings, ready
# once it names itself on the root window.
start_wm() {
  local wm=(openbox --sm-disable)
  if [ "$1" = xfwm4 ]; then
    start_bus
    wm=(env DBUS_SESSION_BUS_ADDRESS="$bus_address" xfwm4 --compositor=off --sm-client-disable)
  fi
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "${wm[@]}" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_until 20 wm_runs || fail "$1 did not start: $(cat "$work/wm.log")"
}
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# A session bus with the accessibility bus on it, as a desktop has them:
# at-spi's launcher starts the accessibility bus, which starts the registry;
# the program serves it from its start, as with a screen reader running.
# Only what is handed the bus's address carries it, so that address finds
# every process of the buses, wherever it was re-parented.
start_accessibility() {
  local fd
  exec {fd}<> <(:)
  dbus-daemon --session --nofork --print-address="$fd" >/dev/null 2>&1 &
  session_bus_pid=$!
  read -r -t 20 session_bus <&"$fd" || fail "the session bus did not start"
  # Started here rather than by the bus, which would start it on the first question.
  on_session_bus env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" /usr/libexec/at-spi-bus-launcher \
    --launch-immediately >"$work/bus.log" 2>&1 &
  wait_until 20 accessibility_bus_runs || fail "no accessibility bus: $(cat "$work/bus.log")"
  program_env+=(DBUS_SESSION_BUS_ADDRESS="$session_bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
}
on_session_bus() { env DBUS_SESSION_BUS_ADDRESS="$session_bus" "$@"; }
# Asked without the name, which would start a launcher of the bus's own.
accessibility_bus_runs() {
  on_session_bus gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null | grep -q true
}
# The processes that carry the session bus's address.
bus_children() {
  [ -n "$session_bus" ] || return 0
  processes_with DBUS_SESSION_BUS_ADDRESS "$session_bus"
}
# Ends the buses after the program and checks that all they started went too.
stop_accessibility() {
  kill $(bus_children) 2>/dev/null || true
  wait_until 20 buses_ended || fail "left after the buses: $(ps -o pid=,args= -p "$(bus_children | paste -sd,)")"
  kill "$session_bus_pid" && wait "$session_bus_pid" 2>/dev/null || true
  session_bus_pid=
}
buses_ended() { [ -z "$(bus_children)" ]; }

start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 --SetDockType false >/dev/null 2>&1 &
  tray_pid=$!
}

# The program's visible windows: "id width height name" per line.
visible_windows() {
  local id WINDOW X Y WIDTH HEIGHT SCREEN
  for id in $(xdotool search --onlyvisible --class kelvanor 2>/dev/null); do
    WIDTH=
    # A window that went in the meantime has no geometry.
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" && [ -n "$WIDTH" ] || continue
    echo "$id $WIDTH $HEIGHT $(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# The tray icon: a small window of the program.
tray_icon() { visible_windows | awk '$2 <= 64 && $3 <= 64 { print $1; exit }'; }
has_tray_icon() { [ -n "$(tray_icon)" ]; }
window_named() { visible_windows | awk -v name="$1" '{ id = $1; $1 = $2 = $3 = ""; sub(/^ +/, ""); if ($0 == name) { print id; exit } }'; }
has_window() { [ -n "$(window_named "$1")" ]; }
has_no_window() { [ -z "$(window_named "$1")" ]; }
menu_is_open() {
  local id
  for id in $(visible_windows | awk '{ print $1 }'); do
    # Qt marks its popup menu as an override window; a notification balloon is a tooltip.
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -v TOOLTIP | grep -q -E 'POPUP_MENU|_OVERRIDE' && return 0
  done
  return 1
}

# click_icon BUTTON [REPEAT]: near the icon's top edge, as a notification
# balloon points at the icon's centre from below.
click_icon() {
  local icon
  wait_until 20 has_tray_icon || fail "no tray icon"
  icon=$(tray_icon)
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 4)) click --repeat "${2:-1}" --delay 80 "$1"
}

# menu KEY...: opens the icon's menu and picks an item with the keyboard.
menu() {
  click_icon 3
  wait_until 20 menu_is_open || fail "the menu did not open"
  # Shown is not yet holding the keyboard: on a loaded machine (the ASan
  # build beside another scenario) keys sent at once went past the menu.
  sleep 0.5
  xdotool key "$@"
}

# Clicks the settings window at a place of its designed 692 x 185 layout; the
# real window is that layout scaled.
click_in_settings() {
  local window
  window=$(window_named "Kelvanor - Settings")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1 * WIDTH / 692)) $((Y + $2 * HEIGHT / 185)) click 1
}

# The frame around a window, as the window manager reports it: "left right top bottom".
frame_extents() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','; }
# A window's place on the screen and size, without its frame: "x y width height".
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }'
}

# look NAME: a picture of the screen into $KELVANOR_SCENARIO_LOOK/NAME.png,
# for a look by eye; nothing when that folder is not given.
look() {
  [ -n "${KELVANOR_SCENARIO_LOOK:-}" ] || return 0
  mkdir -p "$KELVANOR_SCENARIO_LOOK"
  xwd -root -silent | convert xwd:- "$KELVANOR_SCENARIO_LOOK/$1.png"
}

# The colour of a screen pixel as "r g b".
pixel() {
  xwd -root -silent | convert xwd:- -format "%[pixel:p{$1,$2}]" info: | tr -c '0-9\n' ' ' | awk '{ print $1, $2, $3 }'
}

# shows_colour R G B: the wallpaper (read far from the tray and the window) is
# that colour, within what JPEG moves a channel.
shows_colour() {
  local r g b
  read -r r g b < <(pixel 8 790)
  near() { [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le 6 ]; }
  near "$r" "$1" && near "$g" "$2" && near "$b" "$3"
}

expect_colour() {
  wait_until 20 shows_colour "$@" || fail "the screen shows $(pixel 8 790), not $*"
}

setting() { tr -d '\r' <"$app/Kelvanor.ini" | sed -n "s/^$1=//p"; }
has_setting() { [ "$(setting "$1")" = "$2" ]; }
lacks_setting() { [ "$(setting "$1")" != "$2" ]; }

# The log holds complete entries only (the C locale's date and time).
log_is_complete() {
  local log
  log=$(cat "$app/$user.log" && echo .)
  log=${log%.}
  [[ "$log" =~ ^([0-9/]+$'\t'[0-9:]+$'\t'[0-9/]+$'\t'[0-9:]+$'\t'[0-9:]+$'\r\n')+$ ]]
}
# The log ends with this run's start entry.
log_is_running() { [ -s "$app/$user.log" ] && [ "$(tail -c 1 "$app/$user.log" | od -An -c | tr -d ' ')" != '\n' ]; }
expect_complete_log() { log_is_complete || fail "log holds: $(od -c "$app/$user.log" | head -5)"; }
