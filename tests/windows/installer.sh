#!/usr/bin/env bash
# The Windows installer under Wine: installs silently (/S) into Program Files
# with its Start-menu entry and uninstaller; the installed program starts; the
# uninstaller removes it all silently.   tests/windows/installer.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
setup=$(ls "$build"/kelvanor-*-setup.exe)
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$WINEPREFIX/system.reg" ] || wineboot --init > /dev/null 2>&1
drive="$WINEPREFIX/drive_c"
folder="$drive/Program Files/Kelvanor"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvanor.lnk"

wine "$setup" /S > /dev/null 2>&1 || fail "the installer failed"
wineserver -w
for file in kelvanor.exe Hilfe.html Qt6Core.dll platforms/qwindows.dll uninstall.exe; do
  [ -f "$folder/$file" ] || fail "not installed: $file"
done
[ -f "$menu" ] || fail "no Start-menu entry"
# Starts from there, every DLL found beside it.
[ "$(wine "$folder/kelvanor.exe" --version 2>/dev/null | tr -d '\r')" = "Kelvanor $(sed -n 's/^project(Kelvanor VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] \
  || fail "the installed program does not start"

wine "$folder/uninstall.exe" /S > /dev/null 2>&1 || fail "the uninstaller failed"
wineserver -w
[ ! -e "$folder" ] || fail "left after uninstalling: $(ls "$folder")"
[ ! -e "$menu" ] || fail "the Start-menu entry stayed"
echo "1 passed, 0 failed"
