#!/usr/bin/env bash
# Ends the program did not choose still get the log's end entry: a SIGTERM
# that arrives before the program has reached its display, one that arrives
# while the start-up scan of a large picture folder runs, and an X server that
# goes away under the program.
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40
# Files that the scan at start-up must look at.
mkdir "$pictures/viele"
(cd "$pictures/viele" && seq -f '%g.txt' 1 2000 | xargs touch)
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log

# The signal comes while the program's first connection (to its X server) is
# held back: before the application exists, the earliest moment a user's
# logout can hit. strace holds the connection for long enough.
# LeakSanitizer cannot work under ptrace: the sanitizer build leaves it off here.
"${program_env[@]}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o /dev/null -e trace=connect -e inject=connect:delay_enter=3000000:when=1 \
  "$app/kelvanor" >>"$work/out.log" 2>&1 &
program_pid=$!
traced() { pgrep -P "$program_pid" >/dev/null; }
wait_until 20 traced || fail "strace did not start the program"
kelvanor_pid=$(pgrep -P "$program_pid")
in_connect() { [ "$(cut -d' ' -f1 "/proc/$kelvanor_pid/syscall" 2>/dev/null)" = 42 ]; }
wait_until 20 in_connect || fail "the program did not reach its first connection"
kill -TERM "$kelvanor_pid"
expect_end 0
expect_complete_log

start_program
# The start entry is written just before the scan; the signal comes before
# the program's loop runs, and still ends it.
wait_until 20 log_is_running || fail "no start entry"
kill -TERM "$program_pid"
expect_end 0
expect_complete_log

# The X server goes away (a bare X11 session that ends before its clients).
start_program
wait_until 20 log_is_running || fail "no start entry"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
wait_until 20 program_ended || fail "the program outlived its X server"
program_pid=
expect_complete_log
[ "$(grep -c . "$app/$user.log")" -eq 3 ] || fail "log holds: $(cat "$app/$user.log")"
echo "1 passed, 0 failed"
