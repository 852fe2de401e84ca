#!/usr/bin/env bash
# The embedder fails the build on what would give the program an empty or missing asset, and
# embeds what it is given otherwise. Usage: embed_test.sh EMBED (or the command that runs it, as
# wine and the Windows build's embedder)
set -uo pipefail
embed=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'PNG' >"$work/a.bin"
: >"$work/empty.bin"
printf 'x' >"$work/song.xm"
songs=()
for row in $(seq 0 9); do songs+=("songs:$row:$work/song.xm"); done
status=0
# arguments | exit code | what standard error names
while IFS='|' read -r args code says; do
  out=$("${embed[@]}" "$work/out.cpp" $args 2>&1 >/dev/null)
  got=$?
  if [ "$got" != "$code" ] || [[ "$out" != *"$says"* ]]; then
    echo "FAIL: embed $args gave $got ($out), expected $code naming '$says'"
    status=1
  fi
done <<CASES
bin:a:$work/missing.bin|1|cannot read $work/missing.bin
bin:a:$work/empty.bin|1|$work/empty.bin is empty
songs:0:$work/empty.bin|1|$work/empty.bin is empty
songs:0:$work/song.xm|1|no song for row 1
text:t:$work/missing.txt|1|cannot read $work/missing.txt
bin:a:$work/a.bin ${songs[*]}|0|
CASES
grep -q 'assetSongs\[10\]' "$work/out.cpp" || { echo "FAIL: the full song set was not embedded"; status=1; }
exit $status
