#!/usr/bin/env bash
# The include graph runs one way: programs (app/, tools/, tests/) over the subsystems (music/,
# text/, metaballs/, model/, effects/, assets/) over the scene state (scene/) over the platform
# layers (platform/). A project include that points upwards is printed with its file and line,
# and the script fails.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What each room may include, as the first path component of the included name.
declare -A allowed=(
  [platform]="platform"
  [scene]="scene platform"
  [assets]="assets platform"
  [music]="music text metaballs model effects assets scene platform"
  [text]="music text metaballs model effects assets scene platform"
  [metaballs]="music text metaballs model effects assets scene platform"
  [model]="music text metaballs model effects assets scene platform"
  [effects]="music text metaballs model effects assets scene platform"
)

status=0
while IFS= read -r file; do
  room=${file%%/*}
  [ -n "${allowed[$room]:-}" ] || continue
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$text")
    top=${target%%/*}
    # A name without a folder is beside the including file.
    [ "$top" = "$target" ] && continue
    if [[ " ${allowed[$room]} " != *" $top "* ]]; then
      echo "$file:$line: $room/ may not include $target" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
done < <(git ls-files '*.h' '*.cpp' '*.frag' '*.vert' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')

exit $status
