#!/usr/bin/env bash
# Times the set-up on a fresh Debian 12 (a debootstrap minbase root, the apt
# sources of this machine): ./run.sh up to the program's start (--version, as
# there is no display), the install of its packages alone, the install of the
# whole test set, and the README's test command, each in its own copy of the
# root. Needs root and debootstrap; downloads from the Debian mirror.
#   bench/fresh-setup.sh [WORK_FOLDER [STEP...]]
# WORK_FOLDER defaults to /var/tmp/kelvanor-fresh. The steps:
#   run            ./run.sh --version
#   run-packages   scripts/install-deps.sh --run
#   tests          scripts/install-deps.sh
#   check          scripts/install-deps.sh, then ./test.sh without a network
# run, run-packages and tests by default; check takes an hour or more on two cores.
# Each command runs in namespaces of its own (mounts, processes, IPC), with
# /proc, /sys, the machine's /dev, and a private /dev/shm and /tmp/.X11-unix;
# ./test.sh also in a network namespace with only a loopback, so that its X
# servers and sockets meet nobody else's. Logs: WORK_FOLDER/STEP.log.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/kelvanor-fresh}
mirror=${MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot)" >&2; exit 1; }

mkdir -p "$work"
if [ ! -x "$work/base/bin/bash" ]; then
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log"
  rm -f "$work/base/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources "$work/base/etc/apt/sources.list.d/" 2>/dev/null || true
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$work/base/etc/apt/"
fi

# Megabytes of the root, the repo's copy and the builds in it left out.
size() { echo $(($(du -smx "$1" | cut -f1) - $(du -smx "$1/src" | cut -f1))); }

# in_root ROOT COMMAND [--net]: runs COMMAND in /src of ROOT; --net gives it a
# network namespace of its own. All mounts end with the namespace, and so does
# every process the command leaves.
in_root() {
  unshare --mount --pid --ipc --uts --fork --kill-child ${3:-} bash -c '
    set -e
    root=$1
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mkdir -p "$root/tmp/.X11-unix"
    mount -t tmpfs -o mode=1777 x11 "$root/tmp/.X11-unix"
    [ -z "$3" ] || ip link set lo up
    # Not exec: this shell stays the namespace'"'"'s first process and reaps the orphans.
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      bash -c "cd /src && $2" || exit
  ' in_root "$1" "$2" "${3:-}"
}

# A fresh copy of the root with a copy of the repo's files in /src.
fresh_root() {
  local root=$work/$1
  rm -rf "$root"
  cp -a "$work/base" "$root"
  mkdir "$root/src"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$root/src")
}

# timed NAME ROOT COMMAND [--net]: runs COMMAND in ROOT into NAME.log; prints
# the seconds it took, the packages it installed and the root's growth.
timed() {
  local name=$1 root=$2 command=$3 before packages_before start end
  before=$(size "$root")
  packages_before=$(chroot "$root" dpkg-query -W | wc -l)
  start=$(date +%s)
  in_root "$root" "$command" "${4:-}" >"$work/$name.log" 2>&1 || {
    echo "$name failed after $(($(date +%s) - start)) s ($command); the end of $work/$name.log:"
    tail -n 40 "$work/$name.log"
    exit 1
  }
  end=$(date +%s)
  rm -rf "$root/var/cache/apt/archives/"*.deb
  printf '%-24s %5d s  %4d packages  %5d MB  (%s)\n' "$name" $((end - start)) \
    $(($(chroot "$root" dpkg-query -W | wc -l) - packages_before)) $(($(size "$root") - before)) "$command"
}

measure() {
  fresh_root "$1"
  timed "$1" "$work/$1" "$2"
  tail -n 3 "$work/$1.log"
}

# The README's test command after the install of its packages (which it would
# do itself, but that needs the network the tests are kept from).
check() {
  fresh_root check
  timed check-packages "$work/check" ./scripts/install-deps.sh
  timed check "$work/check" ./test.sh --net
  grep -E 'tests passed|tests failed|Total Test time|Windows' "$work/check.log"
}

steps=("${@:2}")
[ ${#steps[@]} -gt 0 ] || steps=(run run-packages tests)
for step in "${steps[@]}"; do
  case $step in
    run) measure run './run.sh --version' ;;
    run-packages) measure run-packages './scripts/install-deps.sh --run' ;;
    tests) measure tests './scripts/install-deps.sh' ;;
    check) check ;;
    *) echo "unknown step $step" >&2; exit 2 ;;
  esac
done
