#!/usr/bin/env bash
# The settings window and its docked preview on a 1280 x 1024 screen under
# openbox at the screen scaling given as the second argument (1, 1.5, 2), with
# Debian's default font: no wider than it must be, and placed so that its
# title bar and left edge are on the screen and the preview inside it.
source "$(dirname "$0")/lib.sh"

scale=$2
screen_width=1280
screen_height=1024
start_x ${screen_width}x${screen_height}
make_folders a_rot:200,30,40 b_gruen:30,200,40
write_settings Wechselzeit=0 Position=0
start_wm openbox
start_tray
program_env+=(QT_SCALE_FACTOR="$scale")
start_program
wait_until 20 has_tray_icon || fail "no tray icon"

run_program --settings || fail "--settings did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "no settings window"
wait_until 20 has_window Preview || fail "no preview"
window=$(window_named "Kelvanor - Settings")
wait_until 20 test -n "$(frame_extents "$window")" || fail "openbox gave no frame"
# Settled: the preview docks after the window's last move.
sleep 1
look "placement-$scale"

read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
echo "settings window at $scale: ${WIDTH} x ${HEIGHT} pixels, frame from $((X - left)),$((Y - top))"
[ $((X - left)) -ge 0 ] || fail "the left edge is off the screen at x $((X - left))"
[ $((Y - top)) -ge 0 ] || fail "the title bar is off the screen at y $((Y - top))"
if [ "$scale" = 1 ]; then
  # Designed 692 pixels wide: no more than about a fifth wider with the default font.
  [ "$WIDTH" -le 830 ] || fail "$WIDTH pixels wide at 100 %"
fi
if [ $((WIDTH + left + right)) -le $screen_width ]; then
  [ $((X + WIDTH + right)) -le $screen_width ] || fail "the right edge is off the screen"
fi
settings_bottom=$((Y + HEIGHT))

# The preview docks once the window manager has placed the window, which a
# loaded machine may take longer for than the second above.
preview_on_screen() {
  read -r X Y WIDTH HEIGHT < <(client_geometry "$(window_named Preview)")
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le $screen_width ] && [ $((Y + HEIGHT)) -le $screen_height ]
}
wait_until 20 preview_on_screen || fail "the preview is not on the screen: ${WIDTH} x ${HEIGHT} at $X,$Y"
echo "preview at $scale: ${WIDTH} x ${HEIGHT} pixels at $X,$Y"
# Docked under the window where there is room, never over its controls.
if [ $((settings_bottom + HEIGHT)) -le $screen_height ]; then
  [ "$Y" -ge "$settings_bottom" ] || fail "the preview covers the window's controls: $Y above $settings_bottom"
fi

run_program --quit || fail "--quit did not hand over"
expect_end 0
echo "1 passed, 0 failed"
