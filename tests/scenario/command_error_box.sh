#!/usr/bin/env bash
# A command from a later start whose change fails opens an error box. The box
# must not outlive the connection it came through: closing it, --quit and
# SIGTERM all end the program in order. Failing commands sent while the box is
# open are counted in it instead of opening one box inside the other.
source "$(dirname "$0")/lib.sh"

start_x
start_wm openbox
make_folders
: >"$pictures/x.jpg" # no picture can be made of it
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log

error_boxes() { visible_windows | awk '{ $1 = $2 = $3 = ""; sub(/^ +/, "") } $0 == "Kelvanor"' | wc -l; }
box_is_shown() { [ "$(error_boxes)" -ge 1 ]; }

# open_error_box: a running program, and a failing --next from a later start.
open_error_box() {
  start_program
  wait_until 20 test -S "$work/run/kelvanor/socket" || fail "the program did not get to its loop"
  run_program --next || fail "--next did not hand over"
  wait_until 20 box_is_shown || fail "no error box"
}

# The box closed with Return; the program runs on until --quit.
open_error_box
for _ in 1 2 3 4 5; do run_program --next || fail "--next did not hand over"; done
sleep 1 # the commands reach the program's loop
[ "$(error_boxes)" -eq 1 ] || fail "$(error_boxes) error boxes for one kind of error"
window=$(window_named Kelvanor)
xdotool windowactivate --sync "$window" key Return
wait_until 20 has_no_window Kelvanor || fail "the box did not close"
program_ended && fail "the program ended with the box"
run_program --quit || fail "--quit did not hand over"
expect_end 0
expect_complete_log

# --quit while the box is open.
open_error_box
run_program --quit || fail "--quit did not hand over"
expect_end 0
expect_complete_log

# SIGTERM while the box is open.
open_error_box
kill -TERM "$program_pid"
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
