#!/usr/bin/env bash
# Builds for Windows and runs the tests under Wine; skipped with one line when
# KELVANOR_WINDOWS_PREFIX names no prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${KELVANOR_WINDOWS_PREFIX:-}" ] || [ ! -d "$KELVANOR_WINDOWS_PREFIX/lib/cmake/Qt6" ]; then
  echo "Windows: skipped, KELVANOR_WINDOWS_PREFIX names no prefix (see README, section Windows)"
  exit 0
fi
start=$(date +%s)
scripts/install-deps.sh --windows
scripts/build-windows.sh --package
tests/windows/run-tests.sh build-windows "$KELVANOR_WINDOWS_PREFIX" -j "$(nproc)"
echo "Windows: built, packaged and tested in $(( $(date +%s) - start )) s"
