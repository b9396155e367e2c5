#!/usr/bin/env bash
# The settings window for a screen reader and for the keyboard alone, under
# openbox with an accessibility bus: the tree that AT-SPI hands a screen reader
# holds the controls' table of the in-process test; Tab reaches every control;
# the folder dialog opens from the keyboard; and a picture of the list becomes
# the wallpaper through the list's menu, opened by Shift+F10 and the menu key.
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "SKIPPED: no AT-SPI (at-spi2-core, python3-pyatspi; scripts/install-deps.sh installs them)"
  exit 77
fi
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which has the AT-SPI bindings.
tree() { on_session_bus /usr/bin/python3 "$here/accessible_tree.py" "$@"; }
has_focus() { [ "$(tree focus)" = "$1" ]; }
focus_left() { [ "$(tree focus)" != "$1" ]; }

start_x 1280x1024
make_folders
# Of one size: the program's start may already have changed to either.
convert -size 64x48 "xc:rgb(200,30,40)" "$pictures/a.jpg"
convert -size 64x48 "xc:rgb(30,200,40)" "$pictures/b.jpg"
write_settings Wechselzeit=12 Erweiterung=xls Position=1 Protokoll=0
start_accessibility
start_wm openbox
start_tray
start_program
wait_until 20 has_tray_icon || fail "no tray icon"
run_program --settings || fail "--settings did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "no settings window"

# The controls' table, the preview's size line included once it is shown.
wait_until 20 tree has label "Breite x Höhe: 64 x 48" || fail "no preview in the tree: $(tree dump)"
faults=$(tree check "$here/../ui/accessible_controls.tsv" "$pictures/") \
  || fail "the accessible tree differs from the controls' table:"$'\n'"$faults"

# One round of Tab reaches every control of the window that takes the focus,
# each once.
tab() {
  local before
  before=$(tree focus)
  xdotool key Tab
  wait_until 20 focus_left "$before" || fail "Tab left the focus on $before"
}
tab_to() {
  local presses
  for presses in $(seq 30); do
    has_focus "$1" && return 0
    tab
  done
  fail "Tab does not reach '$1'"
}
wait_until 20 focus_left "" || fail "nothing has the focus: $(tree dump)"
first=$(tree focus)
reached=("$first")
while tab && ! has_focus "$first"; do
  [ "${#reached[@]}" -lt 30 ] || fail "Tab goes round without coming back: ${reached[*]}"
  reached+=("$(tree focus)")
done
expected=$(tree focusable | sort)
[ "$(printf '%s\n' "${reached[@]}" | sort)" = "$expected" ] \
  || fail "Tab reached: $(printf '[%s] ' "${reached[@]}"), the window has: $expected"
echo "Tab reaches ${#reached[@]} controls"

# The list's menu from the keyboard shows the picture at its current row:
# Shift+F10 on one, the menu key on the other, the one not shown yet first.
show_from_menu() {
  xdotool key "$1"
  # Qt leaves popups out of the tree (a screen reader hears of them by
  # events); the in-process test reads the menu's entries.
  wait_until 20 menu_is_open || fail "$1 opened no menu"
  xdotool key Down Return
}
rows=(Home End)
colours=("200 30 40" "30 200 40")
if shows_colour 200 30 40; then
  rows=(End Home)
  colours=("30 200 40" "200 30 40")
fi
tab_to $'tree\tBilder'
xdotool key "${rows[0]}"
show_from_menu shift+F10
expect_colour ${colours[0]}
xdotool key "${rows[1]}"
show_from_menu Menu
expect_colour ${colours[1]}
has_focus $'tree\tBilder' || fail "the focus went to $(tree focus)"

# The folder button, pressed with the space bar, opens the folder dialog; a
# folder typed there comes into the picture folder's edit.
mkdir "$work/andere"
tab_to $'push button\tBilderverzeichnis wählen'
look folder-button-focus
xdotool key space
wait_until 20 has_window "Bildverzeichnis wählen" || fail "no folder dialog"
look folder-dialog
xdotool key ctrl+a
xdotool type "$work/andere"
xdotool key Return
wait_until 20 has_no_window "Bildverzeichnis wählen" || fail "the folder dialog stayed open"
wait_until 20 tree has_value text "Bilderverzeichnis:" "$work/andere/" \
  || fail "the chosen folder is not in its edit: $(tree dump)"
xdotool key alt+a
wait_until 20 has_no_window "Kelvanor - Settings" || fail "Abbrechen left the window open"

run_program --quit || fail "--quit did not hand over"
expect_end 0
stop_accessibility
echo "1 passed, 0 failed"
