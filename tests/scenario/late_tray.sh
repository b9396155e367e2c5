#!/usr/bin/env bash
# A session start that wins the race against the panel: the program starts
# before any notification area exists, runs on, and shows its icon as soon as
# a tray appears. SIGTERM then ends it in order, with a complete log entry.
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log
start_program
wait_until 20 test -s "$app/$user.log" || fail "no start entry"
has_tray_icon && fail "an icon without a tray"

start_tray
wait_until 20 has_tray_icon || fail "no icon after the tray appeared"

kill -TERM "$program_pid"
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
