#!/usr/bin/env bash
# Installs what building and running need, builds the program into build/
# (release) and starts Kelvanor. ./test.sh installs and builds the rest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target kelvanor
exec ./build/kelvanor "$@"
