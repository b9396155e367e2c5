#!/usr/bin/env bash
# The Windows installer under Wine: installs silently (/S) into Program Files
# with its Start-menu entry and uninstaller; the installed program starts; the
# uninstaller removes it all silently, with the program's own data and lock
# file, but never the user's settings and log.   tests/windows/installer.sh BUILD_DIR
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
# The help page is the Windows one: its places and its start with the logon.
for text in '%APPDATA%\kelvanor\' '%LOCALAPPDATA%\kelvanor\' 'CurrentVersion\Run' 'Startmenü'; do
  grep -qF "$text" "$folder/Hilfe.html" || fail "the help page does not mention $text"
done
! grep -qE '~/\.config|xdg|GNOME' "$folder/Hilfe.html" || fail "the help page talks of Linux"
# Starts from there, every DLL found beside it.
[ "$(wine "$folder/kelvanor.exe" --version 2>/dev/null | tr -d '\r')" = "Kelvanor $(sed -n 's/^project(Kelvanor VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] \
  || fail "the installed program does not start"

# What a run leaves: the picture rendered ahead in the local application data,
# the settings and the log in the roaming one, a lock file beside the program.
profile=$(echo "$drive"/users/*/AppData)
mkdir -p "$profile/Local/kelvanor" "$profile/Roaming/kelvanor"
echo ahead > "$profile/Local/kelvanor/ahead.bmp"
echo settings > "$profile/Roaming/kelvanor/Kelvanor.ini"
echo log > "$profile/Roaming/kelvanor/$(id -un).xls"
: > "$folder/.kelvanor.lock"

wine "$folder/uninstall.exe" /S > /dev/null 2>&1 || fail "the uninstaller failed"
wineserver -w
[ ! -e "$folder" ] || fail "left after uninstalling: $(ls -A "$folder")"
[ ! -e "$menu" ] || fail "the Start-menu entry stayed"
[ ! -e "$profile/Local/kelvanor" ] || fail "the program's own data stayed"
[ "$(cat "$profile/Roaming/kelvanor/Kelvanor.ini" "$profile/Roaming/kelvanor/$(id -un).xls" 2>&1)" = "settings
log" ] || fail "the user's settings or log went"
rm -rf "$profile/Roaming/kelvanor"
echo "1 passed, 0 failed"
