#!/usr/bin/env bash
# ./run.sh on a fresh machine: it installs only what building and running need
# (a strict part of what the tests need) and builds only the program, then
# starts it with the user's arguments.
set -euo pipefail
source=$1
work=$(mktemp -d /tmp/kelvanor-run.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package sets.
deps=$source/scripts/install-deps.sh
"$deps" --run --list | sort -u >"$work/run"
"$deps" --list | sort -u >"$work/all"
"$deps" --bench --list | sort -u >"$work/bench"
extra=$(comm -23 "$work/run" "$work/all")
[ -z "$extra" ] || fail "the run set has packages the test set lacks: $extra"
[ "$(wc -l <"$work/run")" -lt "$(wc -l <"$work/all")" ] || fail "the run set is the whole test set"
[ -z "$(comm -23 "$work/all" "$work/bench")" ] || fail "--bench leaves out test packages"
for package in g++ cmake qt6-base-dev libjpeg62-turbo-dev libpng-dev libwebp-dev libavif-dev libheif-dev libjxl-dev qt6-qpa-plugins xdg-utils; do
  grep -qx "$package" "$work/run" || fail "the run set lacks $package"
done
for package in libgtest-dev lintian imagemagick clang xvfb; do
  ! grep -qx "$package" "$work/run" || fail "the run set holds the test package $package"
done
status=0
"$deps" --frobnicate >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "an unknown option gave $status"

# run.sh against stand-ins that record what it asks for.
mkdir -p "$work/repo/scripts" "$work/bin"
cp "$source/run.sh" "$work/repo/"
cat >"$work/repo/scripts/install-deps.sh" <<EOF
#!/bin/sh
echo "install-deps \$*" >>"$work/calls"
EOF
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
echo "cmake \$*" >>"$work/calls"
if [ "\$1" = --build ]; then
  mkdir -p "\$2"
  printf '#!/bin/sh\necho "kelvanor \$*" >>"$work/calls"\n' >"\$2/kelvanor"
  chmod +x "\$2/kelvanor"
fi
EOF
chmod +x "$work/repo/scripts/install-deps.sh" "$work/bin/cmake"
PATH=$work/bin:$PATH "$work/repo/run.sh" --settings >/dev/null
expected="install-deps --run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target kelvanor
kelvanor --settings"
[ "$(cat "$work/calls")" = "$expected" ] || fail "run.sh did: $(cat "$work/calls")"
echo "1 passed, 0 failed"
