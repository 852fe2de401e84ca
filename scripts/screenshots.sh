#!/usr/bin/env bash
# Writes the README's screenshots with vantrel-render: the intro a few seconds in, later with the
# metaballs and scroller on the player's screen, right after a switch to the next song, and the
# display texture as the player's screen shows it.
# Usage: screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/vantrel-render" --out "$tmp" --shot 6 --shot 31 --key 44:right --shot 44.1 --display-textures
mkdir -p "$out"
cp "$tmp/frame-6.000.png" "$out/intro.png"
cp "$tmp/frame-31.000.png" "$out/player.png"
cp "$tmp/frame-44.100.png" "$out/switch.png"
cp "$tmp/display-31.000.png" "$out/display-texture.png"
echo "screenshots in $out"
