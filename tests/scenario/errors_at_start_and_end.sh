#!/usr/bin/env bash
# Files that are FIFOs must not block the start, a SIGTERM that comes while a
# start-up error box is open ends the program, and an error at the very end
# goes to stderr instead of a box that nobody closes at logout.
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40

# The log is a FIFO: the start entry cannot be written, a box says so; the
# signal closes it and ends the program.
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log
mkfifo "$app/$user.log"
start_program
wait_until 20 has_window Kelvanor || fail "no error box"
kill -TERM "$program_pid"
expect_end 0
[ -p "$app/$user.log" ] || fail "the FIFO was replaced"

# A later start's command that comes while the box is open is carried out
# once the box is closed.
start_program
wait_until 20 has_window Kelvanor || fail "no error box"
run_program --quit || fail "--quit did not hand over"
xdotool key Return
expect_end 0

# The settings file is a FIFO: the program starts with the defaults and
# answers a later start.
rm "$app/Kelvanor.ini"
mkfifo "$app/Kelvanor.ini"
start_program
wait_until 20 test -S "$work/run/kelvanor/socket" || fail "the program did not get to its loop"
run_program --quit || fail "--quit did not hand over"
expect_end 0

# The end entry cannot be written (a folder took the log's place).
rm "$app/Kelvanor.ini"
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=txt
start_program
wait_until 20 test -s "$app/$user.txt" || fail "no start entry"
rm "$app/$user.txt"
mkdir "$app/$user.txt"
kill -TERM "$program_pid"
expect_end 0
grep -q "^Kelvanor: Datei $app/$user.txt kann nicht geöffnet werden" "$work/out.log" || fail "no message on stderr"
echo "1 passed, 0 failed"
