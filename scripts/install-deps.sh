#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kelvanor need.
# Idempotent: does nothing but a quick check when everything is there.
#   (no option)  everything the tests need (./test.sh)
#   --run        only what building and running the program need (./run.sh)
#   --bench      everything, and the peer tools that bench/render.sh compares with
#   --windows    everything, and what the Windows build, its tests under Wine and its packages need
#   --list       names the packages of the chosen set instead of installing them
set -euo pipefail

# Building the program.
build=(
  g++ cmake ninja-build pkg-config dpkg-dev
  qt6-base-dev libjpeg62-turbo-dev libglib2.0-dev libx11-dev libwayland-dev
  libpng-dev libwebp-dev libavif-dev libheif-dev libjxl-dev
)
# Running it: Qt's display plugins (X11 and Wayland), its German texts, and the opener of the help page and the log.
run=(
  qt6-qpa-plugins qt6-wayland qt6-translations-l10n xdg-utils
)
# Tests and benchmarks (locales: the locale sources that the locale tests compile).
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth xdotool trayer x11-apps x11-utils imagemagick libjpeg-turbo-progs
  dbus dbus-bin fonts-dejavu-core hyperfine time bc openbox xfwm4 wmctrl locales strace
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
# Wallpaper tests: the desktops' settings schemas and the XFCE settings daemon.
desktops=(
  gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf sway swaybg grim xwayland
)
# The Debian package and the checks of the install tree.
package=(
  file lintian desktop-file-utils appstream
)
# Peer tools of the render benchmark, and each picture format's own tools,
# which make its photos and the format tests' files (tests/data/formats/make.sh)
# and are its reference decoders.
bench=(
  graphicsmagick libvips-tools python3-pil netpbm webp libavif-bin libheif-examples libjxl-tools
)
# The Windows build, its tests under Wine and its packages.
windows=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis zip unzip
)

set_name=all
list=false
for option in "$@"; do
  case $option in
    --run | --bench | --windows) set_name=${option#--} ;;
    --list) list=true ;;
    *) echo "usage: $0 [--run | --bench | --windows] [--list]" >&2; exit 2 ;;
  esac
done

packages=("${build[@]}" "${run[@]}")
if [ "$set_name" != run ]; then
  packages+=("${tests[@]}" "${desktops[@]}" "${package[@]}")
fi
if [ "$set_name" = bench ]; then
  packages+=("${bench[@]}")
fi
if [ "$set_name" = windows ]; then
  packages+=("${windows[@]}")
fi

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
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
