#!/usr/bin/env bash
# The settings window under a real window manager (the second argument:
# openbox or xfwm4): its frame asks for no menu and no minimise, maximise or
# close; a close that the window manager still offers acts as "Abbrechen"; and
# once minimised, every way in brings the window back, restored and focused.
source "$(dirname "$0")/lib.sh"

wm=$2
start_x 1280x1024
make_folders a_rot:200,30,40 b_gruen:30,200,40
write_settings Wechselzeit=0 Position=0 Protokoll=0
start_wm "$wm"
start_tray
start_program
wait_until 20 has_tray_icon || fail "no tray icon"

run_program --settings || fail "--settings did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "no settings window"
window=$(window_named "Kelvanor - Settings")
look "$wm-window"

# The Motif hints: flags, functions, decorations.
read -r flags functions decorations _ < <(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ',')
[ -n "$flags" ] || fail "no Motif hints"
(( (flags & 3) == 3 )) || fail "the hints leave functions or decorations open: $flags"
(( (functions & (1 | 8 | 16 | 32)) == 0 )) || fail "functions $functions allow minimise, maximise or close"
(( (decorations & (1 | 16 | 32 | 64)) == 0 )) || fail "decorations $decorations ask for a menu or buttons"
(( (decorations & 8) != 0 )) || fail "decorations $decorations ask for no title"
# What the window manager made of them.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" != *MAXIMIZE* ]] || fail "$wm allows maximising: $actions"
[[ "$actions" != *RESIZE* ]] || fail "$wm allows resizing: $actions"
echo "$wm allows: ${actions#*= }"

# A close offered by the window manager is "Abbrechen": a typed interval is
# dropped, the window hides, the program runs on.
click_in_settings 114 73
xdotool key End BackSpace BackSpace BackSpace BackSpace
xdotool type 9
wmctrl -i -c "$window"
if wait_until 5 has_no_window "Kelvanor - Settings"; then
  program_ended && fail "the close ended the program"
  grep -q '^Wechselzeit=9' "$app/Kelvanor.ini" && fail "the close stored the settings"
else
  # Refused by the window manager: the window has no close.
  xdotool key alt+a
  wait_until 20 has_no_window "Kelvanor - Settings" || fail "Abbrechen left the window open"
fi

# A window in its normal state, mapped and holding the focus.
window_state() { xprop -id "$window" WM_STATE | sed -n 's/.*window state: //p'; }
# Minimised as the program learns it: iconic and hidden.
is_iconic() { [ "$(window_state)" = Iconic ] && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
is_back() {
  [ "$(window_state)" = Normal ] && xwininfo -id "$window" | grep -q IsViewable \
    && [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]
}
minimise() {
  xdotool windowminimize "$window"
  wait_until 20 is_iconic || fail "$wm did not minimise the window"
}
show_by() {
  case $1 in
    double-click) click_icon 1 2 ;;
    Einstellungen) menu Up Up Return ;;
    --settings) run_program --settings || fail "--settings did not hand over" ;;
    second-start) run_program || fail "a second start did not hand over" ;;
  esac
}
for way in double-click Einstellungen --settings second-start; do
  show_by "$way"
  wait_until 20 is_back || fail "no window after $way: state $(window_state)"
  minimise
  show_by "$way"
  wait_until 20 is_back || fail "the minimised window stayed away after $way: state $(window_state)"
  xdotool key alt+a
  wait_until 20 has_no_window "Kelvanor - Settings" || fail "Abbrechen left the window open"
done

run_program --quit || fail "--quit did not hand over"
expect_end 0
echo "1 passed, 0 failed"
