#!/usr/bin/env bash
# Builds the Debian package build/kelvanor_<version>_<architecture>.deb from a
# release build; its dependencies are found from the libraries the program uses.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target kelvanor
cpack --config build/CPackConfig.cmake -B build
