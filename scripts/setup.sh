#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantrel need.
# The one list of packages; `make run`, `make test` and .ci/run all come through here.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  clang libclang-rt-dev clang-format
  libsdl2-dev libepoxy-dev libspng-dev libxmp-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1
  libgtest-dev
  xvfb xauth x11-apps xdotool sox openmpt123
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
