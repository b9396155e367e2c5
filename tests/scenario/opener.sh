#!/usr/bin/env bash
# "Hilfe" hands the help page to xdg-open; on a system without it a message
# box says so and the program goes on.
source "$(dirname "$0")/lib.sh"

start_x
make_folders rot:200,30,40
cp "$(dirname "$program")/Hilfe.html" "$app/"
write_settings Wechselzeit=0
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$@" >>"$work/opened"
EOF
chmod +x "$work/bin/xdg-open"
opened() { [ -s "$work/opened" ]; }
start_tray

# With an opener: "Hilfe", the first item, opens the page.
program_env+=(PATH="$work/bin")
start_program
menu Down Return
wait_until 20 opened || fail "xdg-open was not called"
grep -qx "file://$app/Hilfe.html" "$work/opened" || fail "xdg-open got $(cat "$work/opened")"
run_program --quit || fail "--quit did not hand over"
expect_end 0

# Without one: a message box; the program goes on.
rm "$work/bin/xdg-open" "$work/opened"
start_program
menu Down Return
wait_until 20 has_window Kelvanor || fail "no message without an opener"
xdotool key Return
wait_until 20 has_no_window Kelvanor || fail "the message stayed"
program_ended && fail "the program ended"
run_program --quit || fail "--quit did not hand over"
expect_end 0
echo "1 passed, 0 failed"
