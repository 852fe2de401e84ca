#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries that the Windows and browser builds compile
# for themselves, and unpacks each into DIR/NAME (sdl2, xmp, spng, zlib, epoxy), once: a folder
# already there is kept. Versions are pinned to bookworm's main suite, whose sources are served.
#   bash scripts/port-sources.sh [DIR]      (default build-sources)
set -euo pipefail
dir=${1:-build-sources}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
exec 9>"$dir/.lock"
flock 9

declare -A versions=(
  [sdl2]="libsdl2=2.26.5+dfsg-1" [xmp]="libxmp=4.5.0-2" [spng]="libspng=0.7.3-3"
  [zlib]="zlib=1:1.2.13.dfsg-1" [epoxy]="libepoxy=1.5.10-1"
)
missing=()
for name in "${!versions[@]}"; do [ -d "$dir/$name" ] || missing+=("$name"); done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# apt-get source needs a deb-src entry: the machine's own Debian archive and suites.
src_list=/etc/apt/sources.list.d/vantrel-src.sources
if [ ! -f "$src_list" ]; then
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
    "Suites: bookworm bookworm-updates" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$src_list" >/dev/null
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null
fi
command -v dpkg-source >/dev/null || $sudo env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null

work=$(mktemp -d "$dir/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
for name in "${missing[@]}"; do
  mkdir "$work/$name"
  (
    cd "$work/$name"
    # libepoxy's Debian diff is not served; its upstream tarball is, and that is all it needs.
    if [ "$name" = epoxy ]; then
      apt-get source -qq --download-only "${versions[$name]}" >/dev/null 2>&1 || true
      tar xf libepoxy_*.orig.tar.*
    else
      apt-get source -qq "${versions[$name]}" >/dev/null 2>&1
    fi
  )
  tree=$(find "$work/$name" -mindepth 1 -maxdepth 1 -type d | head -n1)
  [ -n "$tree" ] || { echo "port-sources: could not fetch ${versions[$name]}" >&2; exit 1; }
  mv "$tree" "$dir/$name"
  echo "port-sources: $name from ${versions[$name]}"
done
