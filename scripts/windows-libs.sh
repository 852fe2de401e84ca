#!/usr/bin/env bash
# Builds the libraries the Windows programs link, static, from Debian's sources into PREFIX:
# SDL2 (only the parts the show uses), libepoxy, libxmp and libspng; zlib is Debian's mingw
# build. A library already in PREFIX is kept, so a second run costs nothing.
#   bash scripts/windows-libs.sh SOURCES PREFIX [JOBS]
set -euo pipefail
sources=$(cd "$1" && pwd)
mkdir -p "$2"
prefix=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$root/packaging/windows/mingw-w64.cmake
triple=x86_64-w64-mingw32
work=$prefix/.work
mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"

built() { [ -f "$prefix/.built-$1" ]; }
done_with() { touch "$prefix/.built-$1"; echo "windows-libs: $1 built"; }

sdl2() {
  built sdl2 && return 0
  local subsystems=() off
  for off in RENDER JOYSTICK HAPTIC HIDAPI POWER SENSOR LOCALE; do subsystems+=(-DSDL_$off=OFF); done
  cmake -S "$sources/sdl2" -B "$work/sdl2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF \
    -DSDL_RENDER_D3D=OFF "${subsystems[@]}" >"$work/sdl2.log" 2>&1
  cmake --build "$work/sdl2" -j "$jobs" >>"$work/sdl2.log" 2>&1
  cmake --install "$work/sdl2" >>"$work/sdl2.log" 2>&1
  # SDL would make every program that links it a windowed one; only vantrel.exe is (the tools
  # are console programs).
  sed -i 's/ -mwindows//g' "$prefix/lib/pkgconfig/sdl2.pc"
  done_with sdl2
}

epoxy() {
  built epoxy && return 0
  cat >"$work/cross.ini" <<INI
[binaries]
c = '$triple-gcc-posix'
cpp = '$triple-g++-posix'
ar = '$triple-gcc-ar-posix'
strip = '$triple-strip'
windres = '$triple-windres'
pkg-config = 'pkg-config'
[properties]
pkg_config_libdir = '$prefix/lib/pkgconfig'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
INI
  rm -rf "$work/epoxy"
  meson setup "$work/epoxy" "$sources/epoxy" --cross-file "$work/cross.ini" --prefix "$prefix" \
    --libdir lib --buildtype release --default-library static -Dtests=false -Ddocs=false \
    -Degl=no -Dglx=no -Dx11=false >"$work/epoxy.log" 2>&1
  ninja -C "$work/epoxy" -j "$jobs" install >>"$work/epoxy.log" 2>&1
  # A static libepoxy declares its functions without dllimport only when told so.
  sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DEPOXY_PUBLIC=extern/' "$prefix/lib/pkgconfig/epoxy.pc"
  done_with epoxy
}

xmp() {
  built xmp && return 0
  rm -rf "$work/xmp"
  cp -r "$sources/xmp" "$work/xmp"
  (
    cd "$work/xmp"
    ./configure --host=$triple --prefix="$prefix" --enable-static --disable-shared \
      CC=$triple-gcc-posix AR=$triple-gcc-ar-posix RANLIB=$triple-gcc-ranlib-posix
    make -j "$jobs"
    make install
  ) >"$work/xmp.log" 2>&1
  # Users of the static library must not look for its functions in a DLL.
  sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DBUILDING_STATIC/' "$prefix/lib/pkgconfig/libxmp.pc"
  done_with xmp
}

spng() {
  built spng && return 0
  # One C file; its CMake build cannot make a static library alone.
  $triple-gcc-posix -O2 -DSPNG_STATIC -c "$sources/spng/spng/spng.c" -o "$work/spng.o"
  $triple-gcc-ar-posix rcs "$prefix/lib/libspng.a" "$work/spng.o"
  cp "$sources/spng/spng/spng.h" "$prefix/include/"
  printf '%s\n' "prefix=$prefix" "Name: spng" "Description: PNG decoding and encoding" \
    "Version: 0.7.3" "Libs: -L\${prefix}/lib -lspng -lz" "Cflags: -I\${prefix}/include -DSPNG_STATIC" \
    >"$prefix/lib/pkgconfig/spng.pc"
  done_with spng
}

# SDL2 takes longest; the others build beside it.
failed=0
pids=()
for library in sdl2 epoxy xmp spng; do
  "$library" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ $failed -ne 0 ]; then
  for log in "$work"/*.log; do echo "== $log"; tail -n 30 "$log"; done >&2
  echo "windows-libs: a library did not build (logs in $work)" >&2
  exit 1
fi
