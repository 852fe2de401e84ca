#!/usr/bin/env bash
# Installs the Debian packages that Vantrel needs, in lists: what building and running the
# program needs, what the page adds (make web), what the Windows build adds (make windows), and
# what the tests need on top of them (their Windows stage runs the Windows build).
#   bash scripts/setup.sh run        the first list only (`make run`)
#   bash scripts/setup.sh web        the first list and the page's compiler (`make web`)
#   bash scripts/setup.sh windows    the Windows build's list (`make windows`)
#   bash scripts/setup.sh            every list (`make test`, .ci/run)
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libepoxy-dev libspng-dev libxmp-dev libsystemd-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  dpkg-dev
)

test_packages=(
  clang libclang-rt-dev clang-format
  libgtest-dev
  xvfb xauth x11-apps x11-utils xdotool sox openmpt123 dbus-daemon dbus-bin
  openbox xfonts-base
  lintian desktop-file-utils man-db groff-base file
)

# The cross compiler with POSIX threads (std::thread), wine to run what the build runs and the
# tests, meson for libepoxy, GoogleTest's sources, and a sound server for the programs' sound.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine wine64 meson ninja-build cmake pkg-config googletest zip unzip
  dpkg-dev xvfb xauth pulseaudio pulseaudio-utils
)

# The page (make web): the compiler for the browser, and acorn for its optimizer. The browser
# tests add the browser itself.
web_packages=(emscripten node-acorn)
web_test_packages=(chromium)

packages=("${run_packages[@]}")
case "${1:-test}" in
  run) ;;
  web) packages+=("${web_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  test) packages+=("${test_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}"
                   "${windows_packages[@]}") ;;
  *) echo "usage: setup.sh [run|web|windows|test]" >&2; exit 2 ;;
esac
# The browser tests' driver comes from npm, which this machine's node may bring along.
if [ "${1:-test}" = test ] && ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq >/dev/null
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
