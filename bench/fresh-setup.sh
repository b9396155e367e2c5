#!/usr/bin/env bash
# Times the set-up on a fresh Debian 12 (a debootstrap minbase root, the apt
# sources of this machine): ./run.sh up to the program's start (--version, as
# there is no display), the install of its packages alone, and the install of
# the whole test set, each in its own copy of the root. Needs root and
# debootstrap; downloads from the Debian mirror.
#   bench/fresh-setup.sh [WORK_FOLDER [STEP...]]
# WORK_FOLDER defaults to /var/tmp/kelvanor-fresh; the steps are run,
# run-packages and tests, all by default.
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

# Megabytes of the root, the repo's copy left out.
size() { echo $(($(du -smx "$1" | cut -f1) - $(du -smx "$1/src" | cut -f1))); }

# Runs a command in a fresh copy of the root, in a copy of the repo's files;
# prints the seconds it took, the packages installed and the root's growth.
measure() {
  local name=$1 command=$2 root=$work/$1
  rm -rf "$root"
  cp -a "$work/base" "$root"
  mkdir "$root/src"
  (cd "$repo" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$root/src")
  mount -t proc proc "$root/proc"
  local before packages_before start end
  before=$(size "$root")
  packages_before=$(chroot "$root" dpkg-query -W | wc -l)
  start=$(date +%s)
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    bash -c "cd /src && $command" >"$work/$name.log" 2>&1 || { umount "$root/proc"; tail "$work/$name.log"; exit 1; }
  end=$(date +%s)
  umount "$root/proc"
  rm -rf "$root/var/cache/apt/archives/"*.deb
  printf '%-24s %5d s  %4d packages  %5d MB  (%s)\n' "$name" $((end - start)) \
    $(($(chroot "$root" dpkg-query -W | wc -l) - packages_before)) $(($(size "$root") - before)) "$command"
  tail -n 3 "$work/$name.log"
}

steps=("${@:2}")
[ ${#steps[@]} -gt 0 ] || steps=(run run-packages tests)
for step in "${steps[@]}"; do
  case $step in
    run) measure run './run.sh --version' ;;
    run-packages) measure run-packages './scripts/install-deps.sh --run' ;;
    tests) measure tests './scripts/install-deps.sh' ;;
    *) echo "unknown step $step" >&2; exit 2 ;;
  esac
done
