#!/usr/bin/env bash
# Builds for the browser the libraries the page links, from the Debian sources port-sources.sh
# fetches, into PREFIX (lib/ and include/): SDL2 with only what the page uses (video, audio,
# events, timers), libxmp, zlib and libspng. Each is built once: one already in PREFIX is kept.
#   bash scripts/web-libraries.sh PREFIX [JOBS]
set -euo pipefail
prefix=$(realpath -m "$1")
jobs=${2:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
sources=$root/build-sources
bash "$root/scripts/port-sources.sh" "$sources"
# emcc's optimizer needs acorn, which node does not find by itself; configure checks run the
# compiled programs under node 20, which needs the fetch API off for them.
export NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
work=$prefix/work
mkdir -p "$prefix/lib" "$prefix/include" "$work"

if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  echo "web-libraries: SDL2"
  off=()
  for part in RENDER JOYSTICK HAPTIC HIDAPI POWER SENSOR LOCALE MISC FILESYSTEM LOADSO; do
    off+=("-DSDL_$part=OFF")
  done
  # Its configure's answers for the toolchain and version they were found with, else its checks.
  checks=()
  if emcc --version | grep -q ' 3\.1\.6 ' && grep -Eq 'SDL_PATCHLEVEL +5$' \
    "$sources/sdl2/include/SDL_version.h" && grep -Eq 'SDL_MINOR_VERSION +26$' \
    "$sources/sdl2/include/SDL_version.h"; then
    checks=(-C "$root/web/sdl2-checks.cmake")
  fi
  emcmake cmake "${checks[@]}" -S "$sources/sdl2" -B "$work/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON "${off[@]}" \
    >"$work/sdl2.log"
  cmake --build "$work/sdl2" -j "$jobs" >>"$work/sdl2.log"
  cmake --install "$work/sdl2" >>"$work/sdl2.log"
fi

if [ ! -f "$prefix/lib/libz.a" ]; then
  echo "web-libraries: zlib"
  rm -rf "$work/zlib" && cp -r "$sources/zlib" "$work/zlib"
  (cd "$work/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1
fi

if [ ! -f "$prefix/lib/libspng.a" ]; then
  echo "web-libraries: libspng"
  mkdir -p "$work/spng"
  emcc -O2 -DSPNG_STATIC -I"$prefix/include" -c "$sources/spng/spng/spng.c" \
    -o "$work/spng/spng.o"
  emar rcs "$prefix/lib/libspng.a" "$work/spng/spng.o"
  cp "$sources/spng/spng/spng.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libxmp.a" ]; then
  echo "web-libraries: libxmp"
  rm -rf "$work/xmp" && cp -r "$sources/xmp" "$work/xmp"
  (cd "$work/xmp" && emconfigure ./configure --prefix="$prefix" --disable-shared --enable-static &&
    emmake make -j "$jobs" && emmake make install) >"$work/xmp.log" 2>&1
fi
