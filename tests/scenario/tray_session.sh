#!/usr/bin/env bash
# The program as a user meets it on a bare X server with an XEmbed tray: a
# day-based change after the start, "Bild wechseln" from the menu, the settings
# window from a double click with "Übernehmen", later starts that hand over
# (--next, --settings, a plain start), and "Beenden" with a complete log.
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40 b_gruen:30,200,40 c_blau:30,40,200
# The last day-based change was long ago, so the first tick changes at once.
write_settings Wechselzeit=1 LWechsel=01/01/20 BildZufall=0 Position=0 Protokoll=1 Erweiterung=log
start_tray
start_program

# The day has come: three seconds after the start the next picture is shown.
expect_colour 30 200 40
wait_until 20 has_setting Position 1 || fail "position not stored: $(setting Position)"
[ "$(setting LWechsel)" = "$(LC_ALL=C date +%m/%d/%y)" ] || fail "LWechsel is $(setting LWechsel)"

# "Bild wechseln": the second item.
menu Down Down Return
expect_colour 30 40 200

# A double click opens the settings window; a new interval and random choice,
# then "Übernehmen" (Alt+B) stores them and hides the window.
click_icon 1 2
wait_until 20 has_window "Kelvanor - Settings" || fail "no settings window after the double click"
click_in_settings 114 73 # the interval
xdotool key End BackSpace BackSpace BackSpace BackSpace
xdotool type 3
click_in_settings 40 108 # "Zufällige Bildauswahl:"
xdotool key alt+b
wait_until 20 has_no_window "Kelvanor - Settings" || fail "the settings window stayed open"
wait_until 20 has_setting Wechselzeit 3 || fail "Wechselzeit is $(setting Wechselzeit)"
has_setting BildZufall 1 || fail "BildZufall is $(setting BildZufall)"

# Later starts hand over to the running program and end.
before=$(setting Position)
run_program --next || fail "--next did not hand over"
wait_until 20 lacks_setting Position "$before" || fail "--next changed nothing"
shows_colour 30 40 200 && fail "--next left the picture"
run_program --settings || fail "--settings did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "--settings showed no window"
xdotool key alt+a
wait_until 20 has_no_window "Kelvanor - Settings" || fail "Abbrechen left the window open"
run_program || fail "a plain second start did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "a plain second start showed no window"
program_ended && fail "the first program ended"

# "Beenden", the last item: the program ends, the icon goes, the log is complete.
menu Up Return
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
