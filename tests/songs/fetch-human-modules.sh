#!/usr/bin/env bash
# fetch-human-modules.sh DIR: three human-written four-channel modules from a Debian game package,
# unpacked into DIR for song-report --compare. They are measured beside ours, never kept with them.
set -euo pipefail
dir=$1
package=tecnoballz-data
modules=(area1-game.mod fridge-in-space_from_reg-zbb.mod mon-lapin_reg-zbb.mod)
mkdir -p "$dir"
cd "$dir"
if ! ls ${package}_*.deb >/dev/null 2>&1; then
  apt-get download "$package" >/dev/null || { apt-get update >/dev/null && apt-get download "$package" >/dev/null; }
fi
dpkg-deb -x ${package}_*.deb unpacked
for m in "${modules[@]}"; do
  cp "unpacked/usr/share/games/tecnoballz/musics/$m" "$m"
done
printf '%s\n' "${modules[@]}"
