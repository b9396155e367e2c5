#!/usr/bin/env bash
# Logon after logon on a bare X server, which forgets the wallpaper with the
# session: each start shows the last picture again. That the desktop forgets
# it is said once for the user, not at every logon, and again when showing the
# picture at a start fails.
source "$(dirname "$0")/lib.sh"

note='vergisst das Hintergrundbild beim Abmelden'
failed='hat das Hintergrundbild beim Abmelden vergessen, und Kelvanor konnte es nicht erneut setzen'
store=$work/home/data/kelvanor
said() { grep -c "$1" "$work/out.log" || true; }
said_once() { [ "$(said "$1")" = 1 ]; }
shows_in_store() { [ "$(cat "$store/current" 2>/dev/null)" = "$1" ]; }

# A new session: a new X server, whose root shows nothing of the last one.
new_session() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  start_x
}

start_x
make_folders rot:200,30,40
write_settings Wechselzeit=6

# The first change says it.
start_program
wait_until 20 shows_in_store kelvanor-1.bmp || fail "no first change"
expect_colour 200 30 40
kill -TERM "$program_pid"
expect_end 0
said_once "$note" || fail "the first change did not say that the desktop forgets the picture"

# The next logon: shown again at the start, changed again, and nothing said.
new_session
start_program
expect_colour 200 30 40
wait_until 20 shows_in_store kelvanor-2.bmp || fail "no change at the second logon"
kill -TERM "$program_pid"
expect_end 0
said_once "$note" || fail "said again at the second logon"

# A logon whose picture cannot be shown again says why.
new_session
write_settings Wechselzeit=0
printf 'BM kaputt' >"$store/kelvanor-2.bmp"
start_program
wait_until 20 said_once "$failed" || fail "the failed restore was not reported"
kill -TERM "$program_pid"
expect_end 0
said_once "$note" || fail "the plain note came again"
echo "1 passed, 0 failed"
