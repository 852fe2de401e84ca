#!/usr/bin/env bash
# Installs the Debian packages that Vantrel needs, in two lists: what building and running the
# program needs, and what the tests need on top of that.
#   bash scripts/setup.sh run    the first list only (`make run`)
#   bash scripts/setup.sh        both lists (`make test`, .ci/run)
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev libepoxy-dev libspng-dev libxmp-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  dpkg-dev
)

test_packages=(
  clang libclang-rt-dev clang-format
  libgtest-dev
  xvfb xauth x11-apps x11-utils xdotool sox openmpt123
  openbox xfonts-base
  lintian desktop-file-utils man-db groff-base file
)

packages=("${run_packages[@]}")
case "${1:-test}" in
  run) ;;
  test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
esac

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
