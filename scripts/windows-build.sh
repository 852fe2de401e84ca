#!/usr/bin/env bash
# make windows: the Windows programs, cross-built with mingw-w64 against libraries built from
# Debian's sources (kept in build-windows/prefix and reused), and the zip a Windows user unpacks:
# build-windows/vantrel-VERSION-win64.zip, VERSION as vantrel.exe --version prints it.
#   bash scripts/windows-build.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
out=$PWD/build-windows

bash scripts/setup.sh windows
bash scripts/port-sources.sh build-sources
bash scripts/windows-libs.sh build-sources "$out/prefix" "$jobs"

# The build runs the content generators and the tests' discovery under wine.
bash scripts/windows-wine.sh start "$out/wine"
trap 'bash scripts/windows-wine.sh stop "$out/wine"' EXIT
# -O2 as the Linux build (GCC 12 warns falsely at -O3 here).
cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/packaging/windows/mingw-w64.cmake" \
  -DVANTREL_WINDOWS_PREFIX="$out/prefix" -DVANTREL_WINEPREFIX="$out/wine"
cmake --build "$out/build" -j "$jobs"

version=$(WINEPREFIX="$out/wine" WINEDEBUG=-all wine "$out/build/vantrel.exe" --version |
  tr -d '\r' | sed -n 's/^vantrel //p')
[ -n "$version" ] || { echo "windows-build: vantrel.exe printed no version" >&2; exit 1; }
name=vantrel-$version-win64
stage=$out/zip/$name
rm -rf "$out/zip" "$out/$name.zip"
mkdir -p "$stage"
for program in vantrel vantrel-render vantrel-syncs vantrel-3ds; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$out/build/$program.exe"
done
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
(cd "$out/zip" && zip -qrX9 "$out/$name.zip" "$name")
echo "windows-build: $out/$name.zip ($(du -k "$out/$name.zip" | cut -f1) KiB)"
