#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the tree and its validators; then the
# installed program under a private X server, run by a user with a fresh home.
# Settings an administrator left beside the program are read; the change, the
# saved settings and the log land in the user's folder, and nothing under the
# prefix changes, though the test runs as root.
source "$(dirname "$0")/../scenario/lib.sh"
build=$2
prefix=$work/prefix
home=$work/fresh-home
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$prefix/bin/kelvanor
id=io.github.kelvanor.Kelvanor

for file in bin/kelvanor share/kelvanor/Hilfe.html share/icons/hicolor/scalable/apps/kelvanor.svg \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/doc/kelvanor/copyright share/doc/kelvanor/changelog.gz share/man/man1/kelvanor.1.gz; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/kelvanor.png
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "icon $icon"
done
grep -qx 'Exec=kelvanor --settings' "$prefix/share/applications/$id.desktop" || fail "the menu entry does not open the settings"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
  fail "metainfo: $(cat "$work/appstream.log")"

# A fresh home with a picture in its pictures folder, the default picture folder.
start_x
mkdir -p "$home/Pictures" "$work/run"
chmod 700 "$work/run"
convert -size 40x30 'xc:rgb(200,30,40)' "$home/Pictures/rot.jpg"
printf '[%s]\r\nProtokoll=1\r\nErweiterung=log\r\nBildZufall=0\r\n' "$user" >"$prefix/bin/Kelvanor.ini"
snapshot() { (cd "$prefix" && find . -printf '%p %s %m %U %T@\n' | sort); }
before=$(snapshot)

installed_env=(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$work/run"
  QT_QPA_PLATFORM=xcb LC_ALL=C)
"${installed_env[@]}" "$installed" --next >>"$work/out.log" 2>&1 &
program_pid=$!

# The files are looked for where the user's own lie.
app=$home/.config/kelvanor
wait_until 30 test -f "$app/Kelvanor.ini" || fail "no settings file in the user's folder"
wait_until 30 has_setting Position 0 || fail "no change stored in the user's folder"
[ -s "$home/Pictures/kelvanor.bmp" ] || fail "no wallpaper file"
has_setting Protokoll 1 || fail "the settings beside the program were not carried over"

# The settings window: random choice on, then "Übernehmen" saves.
"${installed_env[@]}" "$installed" --settings || fail "--settings did not hand over"
wait_until 20 has_window "Kelvanor - Settings" || fail "no settings window"
click_in_settings 40 108
xdotool key alt+b
wait_until 20 has_setting BildZufall 1 || fail "BildZufall is $(setting BildZufall)"

"${installed_env[@]}" "$installed" --quit || fail "--quit"
expect_end 0
expect_complete_log
[ "$(stat -c %a "$app")" = 700 ] || fail "the user's folder has mode $(stat -c %a "$app")"
[ "$(snapshot)" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(snapshot))"

# The session-start entry.
autostart=$home/.config/autostart/kelvanor.desktop
"${installed_env[@]}" "$installed" --autostart on >/dev/null || fail "--autostart on"
desktop-file-validate "$autostart" || fail "autostart entry"
grep -qx "Exec=$installed" "$autostart" || fail "autostart starts $(grep Exec "$autostart")"
grep -qx "TryExec=$installed" "$autostart" || fail "autostart entry outlives the program: $(grep TryExec "$autostart")"
status=0
"${installed_env[@]}" "$installed" --autostart ja 2>"$work/err.log" || status=$?
[ "$status" -eq 2 ] && grep -q 'erwartet on oder off' "$work/err.log" || fail "--autostart ja: $status $(cat "$work/err.log")"
[ -f "$autostart" ] || fail "a wrong word removed the entry"
"${installed_env[@]}" "$installed" --autostart off >/dev/null || fail "--autostart off"
[ ! -e "$autostart" ] || fail "--autostart off left the entry"

# A program copied alone into ~/.local/bin stays portable, also once its
# wallpaper store has made ~/.local/share/kelvanor: only the install's help
# page there makes it an installed one.
portable=$work/portable-home
mkdir -p "$portable/.local/bin" "$portable/.local/share/kelvanor"
cp "$installed" "$portable/.local/bin/kelvanor"
env -i PATH="$PATH" HOME="$portable" LC_ALL=C "$portable/.local/bin/kelvanor" --help >"$work/portable.log" 2>&1 ||
  fail "--help of the portable program"
grep -q "Einstellungen *$portable/.local/bin/Kelvanor.ini" "$work/portable.log" ||
  fail "the portable program counts as installed: $(grep Einstellungen "$work/portable.log")"
echo "1 passed, 0 failed"
