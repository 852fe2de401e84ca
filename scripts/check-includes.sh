#!/usr/bin/env bash
# The include graph, arrow by arrow: which room may include which. Programs (app/, tools/,
# tests/) stand over the subsystems, the subsystems over the scene's state record (scene/), the
# state record over the platform layers (platform/), each layer of which is a room of its own.
# A project include along no arrow below is printed with its file and line, and the script
# fails: a new arrow is a decision, made here.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# What each room may include besides itself, by the room of the included name.
declare -A allowed=(
  [platform/files]=""
  [platform/png]="platform/files"
  [platform/gfx]="platform/png"
  [platform/window]=""
  [platform/modplayer]=""
  [platform/worker]=""
  [platform/process]=""
  [platform/media]=""
  [scene]="platform/gfx platform/modplayer"
  [assets]=""
  [text]="assets scene platform/gfx"
  [music]="text assets scene platform/files platform/modplayer platform/worker"
  [metaballs]="scene platform/gfx"
  [model]="scene platform/gfx"
  [effects]="music text scene platform/gfx"
  [app]="music text metaballs model effects assets scene platform/files platform/png platform/gfx
         platform/window platform/modplayer platform/worker platform/process platform/media"
  [tools]="tools app music text metaballs model effects assets scene platform/files platform/png
           platform/gfx platform/window platform/modplayer platform/worker platform/process
           platform/media"
)

# Sets `room` to the room of a path: its first folder, or its first two under platform/; empty
# for a name without a folder, which is beside the including file.
room_of() {
  case "$1" in
    platform/*/*) room=${1#platform/}; room="platform/${room%%/*}" ;;
    */*) room=${1%%/*} ;;
    *) room="" ;;
  esac
}

status=0
while IFS=: read -r file line text; do
  room_of "$file"
  from=$room
  [ -n "$from" ] && [ -n "${allowed[$from]+set}" ] || continue
  [[ $text =~ \"([^\"]+)\" ]] || continue
  target=${BASH_REMATCH[1]}
  room_of "$target"
  [ -z "$room" ] || [ "$room" = "$from" ] && continue
  if [[ " $(echo ${allowed[$from]}) " != *" $room "* ]]; then
    echo "$file:$line: $from/ may not include $target" >&2
    status=1
  fi
done < <(git ls-files -z '*.h' '*.cpp' '*.frag' '*.vert' |
           xargs -0 grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"')

exit $status
