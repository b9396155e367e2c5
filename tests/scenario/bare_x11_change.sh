#!/usr/bin/env bash
# The whole program on a bare X server: it starts, changes the wallpaper three
# seconds later onto the root window, stores the position, and on SIGTERM
# writes the end entry of the start-stop log.
source "$(dirname "$0")/lib.sh"

start_x
make_folders rot:200,30,40
write_settings Wechselzeit=6 Protokoll=1 Erweiterung=log
start_program

wait_until 20 has_setting Position 0 || fail "no change stored"
[ -f "$pictures/kelvanor.bmp" ] || fail "no wallpaper file"
expect_colour 200 30 40

kill -TERM "$program_pid"
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
