# Sourced by the benchmark and picture scripts: build_tool TARGET builds one
# target of the release build in build/, configuring the build when needed.
build_tool() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  [ -f "$root/build/build.ninja" ] ||
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build" --target "$1" >/dev/null
}
