#!/usr/bin/env bash
# Makes the Windows packages of a build: scripts/package-windows.sh BUILD_DIR PREFIX
#   BUILD_DIR/kelvanor-<version>-windows-x64.zip   the program folder, to unpack anywhere
#   BUILD_DIR/kelvanor-<version>-setup.exe         an installer (NSIS) with Start-menu entry and uninstaller
# The DLLs are those the program and Qt's plugins import, followed to the end.
set -euo pipefail
build=$(realpath "$1")
prefix=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/..")
version=$(sed -n 's/^project(Kelvanor VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
stage="$build/package/Kelvanor"
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles"

cp "$build/kelvanor.exe" "$source_dir/data/windows/Hilfe.html" "$stage/"
x86_64-w64-mingw32-strip "$stage/kelvanor.exe"
# Qt loads these by name, not by import.
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Every DLL named in an import table that the prefix or the MinGW runtime
# holds; the system's own DLLs are not found there and stay out.
find_dll() {
  local dir
  for dir in "$prefix/bin" "$prefix/runtime"; do
    if [ -f "$dir/$1" ]; then
      echo "$dir/$1"
      return
    fi
  done
}
pending=("$stage/kelvanor.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    found=$(find_dll "$dll")
    if [ -n "$found" ] && [ ! -f "$stage/$dll" ]; then
      cp "$found" "$stage/$dll"
      pending+=("$stage/$dll")
    fi
  done
done

zip_name="kelvanor-$version-windows-x64.zip"
rm -f "$build/$zip_name"
(cd "$build/package" && zip -qr9 "$build/$zip_name" Kelvanor)

setup_name="kelvanor-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/$setup_name" \
  "$source_dir/data/windows/kelvanor.nsi"
echo "$build/$zip_name"
echo "$build/$setup_name"
