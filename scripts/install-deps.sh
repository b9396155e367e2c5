#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kelvanor need.
# Idempotent: does nothing but a quick check when everything is there.
#   --bench    also the peer tools that bench/render.sh compares with
#   --windows  also what the Windows build, its tests under Wine and its packages need
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  qt6-base-dev libjpeg62-turbo-dev libglib2.0-dev libx11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool trayer x11-apps x11-utils imagemagick libjpeg-turbo-progs
  dbus dbus-bin fonts-dejavu-core hyperfine time bc
  # wallpaper tests: the desktops' settings schemas and the XFCE settings daemon
  gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf
  # the Debian package and the checks of the install tree
  dpkg-dev file lintian desktop-file-utils appstream
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(graphicsmagick libvips-tools python3-pil)
fi
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis zip unzip)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
