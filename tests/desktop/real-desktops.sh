#!/usr/bin/env bash
# Opt-in, not part of ./test.sh: installs two pictures one after the other
# through the program's own installer on real desktops and checks the screen
# each time. The desktops are large installs; a desktop whose programs are
# missing is skipped with the package to install.
#
# usage: tests/desktop/real-desktops.sh [build-dir] [desktop...]
#   desktops: xfce lxde lxqt sway wlroots kde gnome (default: all)
#   build-dir: where install_wallpaper_tool was built (default: build)
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
shift || true
desktops=("$@")
[ ${#desktops[@]} -eq 0 ] && desktops=(xfce lxde lxqt sway wlroots kde gnome)
tool=$PWD/$build/tests/desktop/install_wallpaper_tool
[ -x "$tool" ] || { echo "build install_wallpaper_tool first: cmake --build $build --target install_wallpaper_tool"; exit 2; }

passed=0 failed=0 skipped=0
width=320 height=200

missing() { # program package
  command -v "$1" >/dev/null && return 1
  echo "SKIP: $1 is missing (apt-get install $2)"
  return 0
}

# A fresh private session: home, config, data and runtime folders.
new_session() {
  work=$(mktemp -d /tmp/kelvanor-real.XXXXXX)
  mkdir -p "$work/home" "$work/bilder" "$work/run"
  chmod 700 "$work/run"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_RUNTIME_DIR=$work/run XDG_SESSION_DESKTOP= DESKTOP_SESSION= WAYLAND_DISPLAY= SWAYSOCK= \
    KELVANOR_WALLPAPER_BACKEND=
}

# Writes kelvanor.bmp the way the program does: a new file renamed over the old one.
write_picture() { # colour
  convert -size ${width}x${height} "xc:$1" "BMP3:$work/bilder/neu.bmp" && mv "$work/bilder/neu.bmp" "$work/bilder/kelvanor.bmp"
}

near() { [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 6 ]; }

# Waits until the screen's middle shows the colour; grab prints the screen as an image.
expect_screen() { # r g b grab-command...
  local r=$1 g=$2 b=$3 pixel pr pg pb
  shift 3
  for _ in $(seq 1 40); do
    pixel=$("$@" 2>/dev/null | convert - -format "%[pixel:p{$((width / 2)),$((height / 2))}]" info: 2>/dev/null)
    read -r pr pg pb < <(echo "$pixel" | tr -c '0-9\n' ' ')
    if [ -n "${pb:-}" ] && near "$pr" "$r" && near "$pg" "$g" && near "$pb" "$b"; then return 0; fi
    sleep 0.25
  done
  echo "screen shows $pixel, not rgb($r,$g,$b)"
  return 1
}

# Installs red, then green over the same kelvanor.bmp (a desktop that caches by
# path would stay red), checking the screen after each.
change_twice() { # grab-command...
  write_picture 'rgb(200,30,40)'
  "$tool" "$work/bilder/kelvanor.bmp" || return 1
  expect_screen 200 30 40 "$@" || return 1
  write_picture 'rgb(20,180,60)'
  "$tool" "$work/bilder/kelvanor.bmp" || return 1
  expect_screen 20 180 60 "$@"
}

grab_x11() { xwd -root -silent | convert xwd:- png:-; }

# Runs a desktop program on a private X server and bus, then change_twice.
run_on_x11() { # name xdg-name desktop-command...
  local name=$1 xdg=$2 fd xvfb display
  shift 2
  new_session
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 ${width}x${height}x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 10 display <&"$fd"
  export DISPLAY=:$display XDG_CURRENT_DESKTOP=$xdg
  export -f change_twice write_picture expect_screen near grab_x11
  export tool work width height
  dbus-run-session -- bash -c '"$@" >"$work/desktop.log" 2>&1 & sleep 3; change_twice grab_x11' _ "$@"
  report "$name" $?
  kill "$xvfb" 2>/dev/null
}

report() { # name status
  if [ "$2" -eq 0 ]; then echo "PASS: $1"; passed=$((passed + 1)); rm -rf "$work"; else
    echo "FAIL: $1 (log: $work)"; failed=$((failed + 1)); fi
}

# A headless sway; "sway" talks to it through swaymsg, "wlroots" hides the sway
# socket, so the installer treats it as any wlroots compositor and runs swaybg.
run_headless_sway() { # desktop
  local sway_pid
  new_session
  printf 'output * resolution %dx%d\n' "$width" "$height" > "$work/sway.conf"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman DISPLAY= \
    sway -c "$work/sway.conf" >"$work/desktop.log" 2>&1 &
  sway_pid=$!
  for _ in $(seq 1 40); do compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null && break; sleep 0.25; done
  WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-*" | grep -v lock | head -1)")
  # The tool needs no window; Qt's Wayland plugin may be missing.
  export WAYLAND_DISPLAY DISPLAY= QT_QPA_PLATFORM=offscreen
  if [ "$1" = sway ]; then
    export XDG_CURRENT_DESKTOP=sway SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
  else
    export XDG_CURRENT_DESKTOP=wlroots SWAYSOCK=
  fi
  change_twice grim -
  report "$1" $?
  [ -f "$XDG_DATA_HOME/kelvanor/swaybg.pid" ] && kill "$(cat "$XDG_DATA_HOME/kelvanor/swaybg.pid")" 2>/dev/null
  kill "$sway_pid" 2>/dev/null
}

for desktop in "${desktops[@]}"; do
  case $desktop in
  xfce)
    if missing xfdesktop xfdesktop4; then skipped=$((skipped + 1)); continue; fi
    run_on_x11 XFCE XFCE xfdesktop --disable-wm-check ;;
  lxde)
    if missing pcmanfm pcmanfm; then skipped=$((skipped + 1)); continue; fi
    run_on_x11 LXDE LXDE pcmanfm --desktop ;;
  lxqt)
    if missing pcmanfm-qt pcmanfm-qt; then skipped=$((skipped + 1)); continue; fi
    run_on_x11 LXQt LXQt env QT_QPA_PLATFORM=xcb pcmanfm-qt --desktop ;;
  kde)
    if missing plasmashell plasma-workspace; then skipped=$((skipped + 1)); continue; fi
    run_on_x11 "KDE Plasma" KDE env QT_QPA_PLATFORM=xcb plasmashell ;;
  gnome)
    if missing gnome-shell gnome-shell; then skipped=$((skipped + 1)); continue; fi
    run_on_x11 GNOME GNOME gnome-shell --x11 --replace ;;
  sway | wlroots)
    if missing sway sway || missing grim grim || missing swaybg swaybg; then skipped=$((skipped + 1)); continue; fi
    if [ "$(id -u)" -eq 0 ]; then
      # sway refuses to run as root: these desktops run as nobody.
      if setpriv --reuid=nobody --regid=nogroup --clear-groups env -u HOME "$0" "$build" "$desktop" | grep -v passed; then
        passed=$((passed + 1)); else failed=$((failed + 1)); fi
      continue
    fi
    run_headless_sway "$desktop" ;;
  *)
    echo "unknown desktop: $desktop"; exit 2 ;;
  esac
done
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
