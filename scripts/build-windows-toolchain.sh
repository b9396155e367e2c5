#!/usr/bin/env bash
# Makes the prefix that the Windows build needs, from Debian 12's own source
# packages: scripts/build-windows-toolchain.sh PREFIX [WORKDIR]
#   libjpeg-turbo (shared, the libjpeg 6.2 API), GoogleTest and GoogleMock
#   (static), qtbase 6.4.2 (shared: Core, Gui, Widgets, Network, Test and the
#   Windows platform plugin and style), and the MinGW runtime DLLs in
#   PREFIX/runtime. Afterwards: export KELVANOR_WINDOWS_PREFIX=PREFIX.
# Runs as root or with sudo for apt-get. Takes one to three hours on two cores,
# nearly all of it for qtbase. JOBS sets the number of compile jobs.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PREFIX [WORKDIR]" >&2; exit 2; }
prefix=$(realpath -m "$1")
work=$(realpath -m "${2:-$prefix.work}")
jobs=${JOBS:-$(nproc)}
source_dir=$(realpath "$(dirname "$0")/..")
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
step() { echo "== $(date +%H:%M) $*"; }

step "Debian packages"
"$source_dir/scripts/install-deps.sh" --windows
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  gcc-mingw-w64-x86-64-posix cmake ninja-build nasm perl dpkg-dev qt6-base-dev qt6-base-dev-tools
case "$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)" in
  6.4.2*) ;;
  *) echo "the Qt tools of this machine are not 6.4.2, which the Windows Qt must match" >&2; exit 1 ;;
esac

step "source packages"
mkdir -p "$work/src" "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/apt/parts"
# The machine's own mirrors, as source lists in a private apt state.
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/apt/parts/src.sources"
fi
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$work/apt/parts/src.list"
fi
apt_options=(-o "Dir::Etc::sourcelist=-" -o "Dir::Etc::sourceparts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache::archives=$work/apt/archives")
apt-get "${apt_options[@]}" update -qq
(cd "$work/src" && apt-get "${apt_options[@]}" source -qq qt6-base libjpeg-turbo googletest)
qt_src=$(ls -d "$work"/src/qt6-base-6.4.2*/ | head -1)
jpeg_src=$(ls -d "$work"/src/libjpeg-turbo-*/ | head -1)
gtest_src=$(ls -d "$work"/src/googletest-*/ | head -1)

toolchain=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
           -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" -DKELVANOR_WINDOWS_PREFIX="$prefix"
           -DCMAKE_CROSSCOMPILING_EMULATOR=)
mkdir -p "$prefix"

step "libjpeg-turbo"
nice cmake -S "$jpeg_src" -B "$work/build/jpeg" "${toolchain[@]}" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF \
  -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=/usr/bin/nasm
nice cmake --build "$work/build/jpeg" -j "$jobs"
cmake --install "$work/build/jpeg"

step "GoogleTest"
# Win32 threads instead of pthreads: gtest stays thread-safe without winpthread's headers.
nice cmake -S "$gtest_src" -B "$work/build/gtest" "${toolchain[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
  -Dgtest_disable_pthreads=ON
nice cmake --build "$work/build/gtest" -j "$jobs"
cmake --install "$work/build/gtest"

step "qtbase"
# With direct2d off, Qt 6.4.2's Windows plugin still refers to the DirectWrite
# font database that QtGui then leaves out, and fails to link: use the GDI one.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  "$qt_src/src/plugins/platforms/windows/qwindowsintegration.cpp"
host_cmake=$(dirname "$(dirname "$(ls /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake | head -1)")")
# Debian's source has no Wintab header: no tablet events.
nice cmake -S "$qt_src" -B "$work/build/qtbase" "${toolchain[@]}" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_openssl=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF -DFEATURE_glib=OFF -DFEATURE_fontconfig=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_jpeg=OFF
nice cmake --build "$work/build/qtbase" -j "$jobs"
cmake --install "$work/build/qtbase"

step "MinGW runtime"
mkdir -p "$prefix/runtime"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$prefix/runtime/"
done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$prefix/runtime/"
x86_64-w64-mingw32-strip --strip-unneeded "$prefix"/runtime/*.dll "$prefix"/bin/*.dll
step "done: export KELVANOR_WINDOWS_PREFIX=$prefix"
