#!/usr/bin/env bash
# What vantrel-render leaves where its outputs go, one row per kind of target: a full disk keeps
# the old file and says why, a symlink is written through, a pipe, a device or a folder is refused
# before any work, an old file keeps its permissions, a stale temporary file of a killed run is
# removed and a live one kept, a WAV past 4 GiB is refused, and the WAV is streamed rather than
# held in memory. The signals are in e2e_video.
# Usage: run_outputs.sh BUILD_DIR
set -u
build=$1
render=$build/vantrel-render
t=$(mktemp -d)
full=$t/full
cleanup() {
  mountpoint -q "$full" 2>/dev/null && umount "$full"
  rm -rf "$t"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $row: $*"
  failures=$((failures + 1))
}
wav_bytes=176444 # one second of sound and its header

# run ARG...: vantrel-render with a time limit; sets code and err.
run() {
  timeout 60 "$render" "$@" >/dev/null 2>"$t/err"
  code=$?
  err=$(cat "$t/err")
}

expect_code() { [ "$code" -eq "$1" ] || fail "exit code $code (expected $1): $err"; }
expect_said() { grep -qF -- "$1" <<<"$err" || fail "standard error lacks \"$1\": $err"; }
no_parts() {
  local left
  left=$(find "$1" -name '*.part')
  [ -z "$left" ] || fail "temporary files left: $left"
}

# A small disk of our own: a tmpfs in a mount namespace (as root, or as a user through a user
# namespace). The row fails when none can be made.
row="full disk"
mkdir -p "$full"
if [ "$(id -u)" -eq 0 ]; then enter=(unshare -m); else enter=(unshare -rm); fi
echo "the old sound" >"$t/old.wav"
"${enter[@]}" bash -c '
  mount -t tmpfs -o size=300k tmpfs "$1" || exit 90
  cp "$2/old.wav" "$1/a.wav"
  timeout 60 "$3" --wav "$1/a.wav" --until 3 2>"$2/err"
  echo $? >"$2/code"
  cmp -s "$2/old.wav" "$1/a.wav" && echo kept >"$2/kept"
  find "$1" -name "*.part" >"$2/parts"
  exit 0' _ "$full" "$t" "$render"
if [ ! -f "$t/code" ]; then
  fail "no tmpfs could be mounted"
else
  code=$(cat "$t/code") err=$(cat "$t/err")
  expect_code 1
  expect_said "$full/a.wav: No space left on device"
  [ -f "$t/kept" ] || fail "the old file was not kept"
  [ -s "$t/parts" ] && fail "temporary files left: $(cat "$t/parts")"
fi

row="symlink"
mkdir -p "$t/link/real"
echo "old" >"$t/link/real/a.wav"
echo "old" >"$t/link/real/a.mkv"
ln -s real/a.wav "$t/link/a.wav"
ln -s real/a.mkv "$t/link/a.mkv"
run --wav "$t/link/a.wav" --video "$t/link/a.mkv" --until 1
expect_code 0
[ -L "$t/link/a.wav" ] && [ -L "$t/link/a.mkv" ] || fail "a link was replaced"
[ "$(stat -c %s "$t/link/real/a.wav")" -gt 100000 ] || fail "the linked file has not the sound"
[ "$(stat -c %s "$t/link/real/a.mkv")" -gt 1000 ] || fail "the linked file has not the video"
no_parts "$t/link"

row="dangling symlink"
mkdir -p "$t/dangling/real"
ln -s real/new.wav "$t/dangling/a.wav"
run --wav "$t/dangling/a.wav" --until 1
expect_code 0
[ -L "$t/dangling/a.wav" ] || fail "the link was replaced"
[ "$(stat -c %s "$t/dangling/real/new.wav" 2>/dev/null)" = $wav_bytes ] ||
  fail "the file the link names was not made"
no_parts "$t/dangling"

# Refused at once, and nothing is made: ten minutes of show take many minutes to render, so an
# answer within a few seconds (a loaded machine's start-up included) came before the render.
for target in pipe device folder pipe-video; do
  row="refused $target"
  dir=$t/refused-$target
  mkdir -p "$dir"
  case $target in
    pipe) mkfifo "$dir/a.wav"; args=(--wav "$dir/a.wav"); said="$dir/a.wav: is a pipe" ;;
    device) ln -s /dev/null "$dir/a.wav"; args=(--wav "$dir/a.wav"); said="$dir/a.wav: is a device" ;;
    folder) mkdir "$dir/a.wav"; args=(--wav "$dir/a.wav"); said="$dir/a.wav: is a folder" ;;
    pipe-video) mkfifo "$dir/a.mp4"; args=(--video "$dir/a.mp4"); said="$dir/a.mp4: is a pipe" ;;
  esac
  start=$(date +%s%N)
  timeout 10 "$render" "${args[@]}" --until 600 >/dev/null 2>"$t/err"
  code=$? err=$(cat "$t/err")
  took=$((($(date +%s%N) - start) / 1000000))
  expect_code 1
  expect_said "$said"
  [ "$took" -lt 5000 ] || fail "refused after $took ms, not before the render"
  [ "$(find "$dir" -mindepth 1 | wc -l)" -eq 1 ] || fail "files made: $(ls "$dir")"
done

row="permissions kept"
mkdir -p "$t/mode"
for name in a.wav a.mkv; do
  echo "old" >"$t/mode/$name"
  chmod 640 "$t/mode/$name"
done
run --wav "$t/mode/a.wav" --video "$t/mode/a.mkv" --until 1
expect_code 0
for name in a.wav a.mkv; do
  mode=$(stat -c %a "$t/mode/$name")
  [ "$mode" = 640 ] || fail "$name: mode $mode (was 640)"
done
[ "$(stat -c %s "$t/mode/a.wav")" -gt 100000 ] || fail "the file has not the sound"

row="stale temporary files"
mkdir -p "$t/stale"
: >"$t/stale/a.wav-Ab12Cd.part"   # left by a killed run: no one holds its lock
: >"$t/stale/a.wav-Live00.part"   # a live writer's
: >"$t/stale/b.wav-Ab12Cd.part"   # another target's
flock "$t/stale/a.wav-Live00.part" sleep 60 &
holder=$!
sleep 0.2
run --wav "$t/stale/a.wav" --until 0.1
kill $holder
expect_code 0
expect_said "removed $t/stale/a.wav-Ab12Cd.part"
[ "$(grep -c removed <<<"$err")" -eq 1 ] || fail "more than one line: $err"
[ ! -e "$t/stale/a.wav-Ab12Cd.part" ] || fail "the stale file stayed"
[ -e "$t/stale/a.wav-Live00.part" ] || fail "the live writer's file was removed"
[ -e "$t/stale/b.wav-Ab12Cd.part" ] || fail "another target's file was removed"

row="WAV past 4 GiB"
run --wav "$t/long.wav" --until 30000
expect_code 1
expect_said "$t/long.wav: this run's sound (500 min) is over the 4 GiB"
[ ! -e "$t/long.wav" ] || fail "a file was made"

# Two minutes of sound hold 21 MB: a run that kept them in memory would be that much larger.
row="WAV streamed"
resident() { sed -n 's/.*rss_kb \([0-9]*\).*/\1/p' <<<"$1" | tail -1; }
without=$(timeout 120 "$render" --fps 1 --until 120 --report 120 2>/dev/null)
with=$(timeout 120 "$render" --fps 1 --until 120 --report 120 --wav "$t/streamed.wav" 2>/dev/null)
grown=$(($(resident "$with") - $(resident "$without")))
[ "$grown" -lt 8000 ] || fail "the run with a WAV holds $grown kB more"
[ "$(stat -c %s "$t/streamed.wav")" -eq $((44 + 120 * 176400)) ] || fail "the WAV is not whole"

[ $failures -eq 0 ] || exit 1
echo "PASS"
