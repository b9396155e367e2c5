#!/usr/bin/env bash
# Runs the Windows build's tests under Wine on a private X server:
#   tests/windows/run-tests.sh BUILD_DIR PREFIX [ctest arguments]
# Wine hands no QT_* variable to a program (WINEQT_* become QT_*), finds the
# DLLs through WINEPATH and keeps its own registry in a private WINEPREFIX.
set -euo pipefail
build=$(realpath "$1")
prefix=$(realpath "$2")
shift 2
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$prefix/bin;$prefix/runtime"
export WINEQT_QPA_PLATFORM=offscreen
export WINEQT_FORCE_STDERR_LOGGING=1 # QtTest writes to the debugger otherwise
cd "$build"
# Wine's background processes keep a pipe open: ctest writes into a file, and
# wineserver -w waits for them before the server goes.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  [ -f "$WINEPREFIX/system.reg" ] || wineboot --init >wineboot.log 2>&1
  ctest --output-on-failure --timeout 600 "$@" >ctest-wine.log 2>&1
  rc=$?
  wineserver -w
  exit $rc' sh "$@" || { cat ctest-wine.log; exit 1; }
tail -n 3 ctest-wine.log
