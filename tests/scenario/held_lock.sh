#!/usr/bin/env bash
# A co-user's program holds the lock of the shared program folder (for as long
# as he likes): the start is not held up for good, SIGHUP and SIGTERM still end
# the program, and once the lock is free the log is complete again.
hold_lock=$2
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log
# A program folder shared by a group (nobody's), whose members may write in it.
chmod 755 "$work"
chgrp nogroup "$app"
chmod 2775 "$app"
lock=$app/.kelvanor.lock
touch "$lock"
chgrp nogroup "$lock"
chmod 660 "$lock"

holder=
stop_holder() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null || true
  holder=
}
trap 'stop_holder; cleanup' EXIT
lock_is_held() { "$hold_lock" --held "$lock"; }
setpriv --reuid=nobody --regid=nogroup --clear-groups "$hold_lock" "$lock" sleep 300 </dev/null >/dev/null 2>&1 &
holder=$!
wait_until 20 lock_is_held || fail "the other user did not get the lock"

# A SIGHUP while the start waits for the lock ends the program. It is sent once
# the program catches it (a slow build may still be loading before).
catches_hup() { (( 0x$(awk '/^SigCgt:/ { print $2 }' "/proc/$program_pid/status") & 2 )); }
start_program
wait_until 20 catches_hup || fail "the program never caught SIGHUP"
kill -HUP "$program_pid"
expect_end 0
[ ! -s "$app/$user.log" ] || fail "written despite the lock: $(cat "$app/$user.log")"

# The start goes on without its start entry (a box says so); SIGTERM ends it,
# and the end entry that cannot be written either is reported on stderr.
start_program
wait_until 20 has_window Kelvanor || fail "no error box for the start entry"
kill -TERM "$program_pid"
expect_end 0
grep -q "^Kelvanor: Datei $app/$user.log ist gerade von einem anderen Programm gesperrt" "$work/out.log" \
  || fail "no message on stderr"

# The lock is free again: start and end entry are written.
stop_holder
start_program
wait_until 20 log_is_running || fail "no start entry"
kill -TERM "$program_pid"
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
