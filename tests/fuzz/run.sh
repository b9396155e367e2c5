#!/usr/bin/env bash
# Builds the fuzzers of the BMP reader and the picture decoders with clang and
# libFuzzer (plus AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/, then runs each for the given number of seconds (default 60),
# starting from the seeds and keeping what it finds in build-fuzz/corpus-*.
# Crashes are written to build-fuzz/ as crash-* files, and the script fails.
#   tests/fuzz/run.sh [SECONDS] [bmp|jpeg|png|webp|avif|heif|jxl ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp jpeg png webp avif heif jxl)

out=$root/build-fuzz
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fPIC)
# The end request that file locks ask for lives in Qt Core.
read -r -a qt_flags <<<"$(pkg-config --cflags Qt6Core)"
read -r -a qt_libs <<<"$(pkg-config --libs Qt6Core)"
includes=(-I"$root" -I"$root/platform/core" "${qt_flags[@]}")
read -r -a picture_libs <<<"$(pkg-config --libs libpng libwebp libwebpdemux libavif libheif libjxl libjxl_threads)"
libs=(-ljpeg "${picture_libs[@]}" "${qt_libs[@]}")
# The picture code and the core services it uses; Linux forms only.
sources=()
for f in "$root"/image/*.cpp "$root"/platform/core/{BackgroundWork,EndRequest,Error,FileOpen,Files,WholeFile}.cpp; do
  [[ $f == *Windows.cpp ]] || sources+=("$f")
done

status=0
for target in "${targets[@]}"; do
  echo "== building fuzz_$target"
  clang++ "${flags[@]}" "${includes[@]}" "$here/fuzz_$target.cpp" "${sources[@]}" "${libs[@]}" -o "$out/fuzz_$target"
  corpus=$out/corpus-$target
  mkdir -p "$corpus"
  echo "== running fuzz_$target for $seconds s"
  (cd "$out" && ASAN_OPTIONS=detect_leaks=1 "./fuzz_$target" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$corpus" "$here/seeds/$target") || status=1
done
exit $status
