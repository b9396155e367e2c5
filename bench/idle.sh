#!/usr/bin/env bash
# The idle program: resident memory and wake-ups with the settings window
# hidden, on a private X server with a tray (trayer), a catalogue of a few
# pictures and no scheduled change. Needs build/ and strace.
#   bench/idle.sh [SECONDS [PHOTO]]   (default 60 s)
# With PHOTO, the next change's picture is that photo, which the program
# renders ahead in the background right after the start: the figures are then
# those after that render, to compare with a run without.
seconds=${1:-60}
photo=${2:-}
[ -z "$photo" ] || photo=$(realpath "$photo")
cd "$(dirname "$0")/.."
source tests/scenario/lib.sh build/kelvanor

start_x
make_folders a:200,30,40 b:30,200,40
[ -z "$photo" ] || cp "$photo" "$pictures/ab.jpg" # after a.jpg, the picture at start
write_settings Wechselzeit=0 Protokoll=1 Erweiterung=log Position=0
start_tray
start_program
wait_until 20 has_tray_icon || fail "no tray icon"
sleep 2 # let the start settle
if [ -n "$photo" ]; then
  ahead_done() { tail -c 6 "$work/home/data/kelvanor/ahead.txt" 2>/dev/null | grep -q 'ab\.jpg'; }
  wait_until 120 ahead_done || fail "the photo was not rendered ahead"
  sleep 1
  echo "rendered ahead: $(basename "$photo")"
fi

echo "threads: $(ls "/proc/$program_pid/task" | wc -l)"
echo "resident memory after start: $(awk '/VmRSS/ { print $2, $3 }' "/proc/$program_pid/status")"
# Every return from a wait is a wake-up of one of the program's threads.
strace -f -qq -e trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,futex,nanosleep,clock_nanosleep \
  -p "$program_pid" -o "$work/trace" & # -f: every thread of the program
strace_pid=$!
sleep "$seconds"
[ -n "${IDLE_POKE:-}" ] && xdotool mousemove 1270 10 && sleep 1 # a check that wake-ups are seen
kill -INT "$strace_pid"
wait "$strace_pid" 2>/dev/null || true
wakeups=$(grep -c -v -e 'resumed>' -e '+++' -e '---' "$work/trace" || true)
echo "wake-ups in $seconds s: $wakeups ($(( wakeups * 60 / seconds )) per minute)"
echo "resident memory after $seconds s: $(awk '/VmRSS/ { print $2, $3 }' "/proc/$program_pid/status")"
grep -v -e '+++' -e '---' "$work/trace" | sed -E 's/^[0-9]+ +//; s/\(.*//' | sort | uniq -c | sort -rn | head
