#!/usr/bin/env bash
# Cross-builds Kelvanor for 64-bit Windows into build-windows/.
#   scripts/build-windows.sh [TARGET...]   builds the targets (default: all)
#   scripts/build-windows.sh --package     also makes the zip and the installer
# KELVANOR_WINDOWS_PREFIX names the prefix of Qt, libjpeg and GoogleTest built
# for Windows (scripts/build-windows-toolchain.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${KELVANOR_WINDOWS_PREFIX:-}" ] || [ ! -d "$KELVANOR_WINDOWS_PREFIX/lib/cmake/Qt6" ]; then
  echo "KELVANOR_WINDOWS_PREFIX names no prefix with Qt for Windows (see README, section Windows)" >&2
  exit 2
fi
prefix=$(realpath "$KELVANOR_WINDOWS_PREFIX")
package=false
targets=()
for argument in "$@"; do
  case "$argument" in
    --package) package=true ;;
    *) targets+=("$argument") ;;
  esac
done

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DKELVANOR_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build build-windows -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
if $package; then
  scripts/package-windows.sh build-windows "$prefix"
fi
