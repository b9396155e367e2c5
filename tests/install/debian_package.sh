#!/usr/bin/env bash
# The Debian package of the build: the install tree under /usr and nothing else,
# dependencies found from the libraries, no lintian errors, and a program that
# runs from a throw-away root as an installed one.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/kelvanor-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(echo "$work"/out/kelvanor_*_*.deb)
[ -f "$deb" ] || fail "no package: $(ls "$work/out")"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/contents"
cmake --install "$build" --prefix "$work/tree/usr" >/dev/null
(cd "$work/tree" && find . -type f | sort) >"$work/expected"
diff "$work/expected" "$work/contents" >&2 || fail "package contents differ from the install tree"

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libjpeg62-turbo libpng16-16 libwebp7 libwebpdemux2 libavif15 libheif1 libjxl0.7 libx11-6 \
  qt6-qpa-plugins qt6-translations-l10n; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *xdg-utils* ]] || fail "Recommends lacks xdg-utils, which opens the help page and the log: $recommends"

# The hardening tags are only informational: they are asked for by name.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
! grep 'hardening-no-' "$work/lintian.log" >&2 || fail "the program is not hardened"

dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/kelvanor" --version)" = "Kelvanor $(dpkg-deb -f "$deb" Version)" ] || fail "--version"
HOME=$work/home XDG_CONFIG_HOME= "$work/root/usr/bin/kelvanor" --help >"$work/help"
grep -q "Einstellungen *$work/home/.config/kelvanor/Kelvanor.ini" "$work/help" || fail "help: $(cat "$work/help")"
grep -q "Hilfeseite *$work/root/usr/share/kelvanor/Hilfe.html" "$work/help" || fail "help: $(cat "$work/help")"
echo "1 passed, 0 failed"
