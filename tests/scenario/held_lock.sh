#!/usr/bin/env bash
# Another user holds the lock of the shared program folder (flock on it for
# as long as he likes): the start is not held up for good, SIGHUP and SIGTERM
# still end the program, and once the lock is free the log is complete again.
source "$(dirname "$0")/lib.sh"

start_x
make_folders a_rot:200,30,40
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log
# A folder that other users may enter, as a shared program folder is.
chmod 755 "$work"
chmod 1777 "$app"
lock=$app/.kelvanor.lock
touch "$lock"
chmod 644 "$lock"

holder=
stop_holder() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null || true
  holder=
}
trap 'stop_holder; cleanup' EXIT
lock_is_held() { ! flock -n "$lock" true; }
# The lock goes with the open file into the sleeping process, which alone holds it.
setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c 'exec 9<"$0" && flock -x 9 && exec sleep 300' "$lock" \
  </dev/null >/dev/null 2>&1 &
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
grep -q "^Kelvanor: Datei $app/$user.log kann nicht erstellt werden" "$work/out.log" || fail "no message on stderr"

# The lock is free again: start and end entry are written.
stop_holder
start_program
wait_until 20 log_is_running || fail "no start entry"
kill -TERM "$program_pid"
expect_end 0
expect_complete_log
echo "1 passed, 0 failed"
