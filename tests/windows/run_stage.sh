#!/usr/bin/env bash
# The Windows stage of `make test`: the Windows build's unit tests and its tools' tests through
# ctest under wine, then its programs under wine on Xvfb, with a PulseAudio null sink for their
# sound, against this machine's Linux build. Every check runs a Windows program, so the stage fails
# when wine does not run them.
#   run_stage.sh LINUX_BUILD WINDOWS_OUT [JOBS]    (WINDOWS_OUT as make windows leaves it)
set -u
linux=$(cd "$1" && pwd)
out=$(cd "$2" && pwd)
jobs=${3:-2}
win=$out/build
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/x_session.sh"
screen_lit=$linux/tests/e2e/screen_lit
psnr=$linux/tests/windows/brightness_psnr
playlist_bar=$linux/tests/windows/playlist_bar

start_x 1280x1024
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-null-sink sink_name=null" \
  -L "module-native-protocol-unix socket=$work/pulse auth-anonymous=1" >"$work/pulse.log" 2>&1 &
x_pids+=($!)
export PULSE_SERVER=unix:$work/pulse
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$work/pulse.log")"

# wine's server and services start once, on this display, outside ctest (services that ctest
# started would hold its output open).
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash "$root/scripts/windows-wine.sh" stop "$WINEPREFIX"
bash "$root/scripts/windows-wine.sh" start "$WINEPREFIX" || fail "wine does not start"
trap 'bash "$root/scripts/windows-wine.sh" stop "$WINEPREFIX"
      for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

status=0
echo "windows: unit and tool tests under wine"
(cd "$win" && ctest -L "unit|tools" --no-tests=error -j "$jobs" --timeout 300 --output-on-failure) ||
  { echo "FAIL: unit and tool tests under wine"; status=1; }

# crlf COMMAND...: the command's standard output and error with Windows' line ends taken off.
crlf() { "$@" 2>&1 | tr -d '\r'; }
same() { # NAME EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1 differs from the Linux build's:
--- Linux
$2
--- Windows
$3"
}

# The version, to a pipe and to a file.
same "--version" "$("$linux/vantrel" --version 2>&1)" "$(crlf wine "$win/vantrel.exe" --version)"
wine "$win/vantrel.exe" --version >"$work/version.txt" 2>&1
same "--version to a file" "$("$linux/vantrel" --version)" "$(tr -d '\r' <"$work/version.txt")"

# The embedded content came from generators that ran under wine: the same bytes as Linux's.
for asset in "$linux"/assets/*.{png,3ds,xm,mod}; do
  cmp -s "$asset" "$win/assets/$(basename "$asset")" || fail "$(basename "$asset") differs"
done

# Playlists: the built-in one, and a folder and files with non-ASCII names given by relative
# paths (the working folder a Unix one), with a missing file named on standard error.
same "--list" "$("$linux/vantrel" --list 2>&1)" "$(crlf wine "$win/vantrel.exe" --list)"
mkdir -p "$work/müsik/ünter"
cp "$linux/assets/song-3.xm" "$work/müsik/Größe ñ.xm"
cp "$linux/assets/song-6.mod" "$work/müsik/ünter/ß.mod"
cd "$work"
same "--list of a folder" "$("$linux/vantrel" --list --recursive müsik 2>&1)" \
  "$(crlf wine "$win/vantrel.exe" --list --recursive müsik)"
same "--list of files" "$("$linux/vantrel" --list "müsik/Größe ñ.xm" müsik/nö.xm 2>&1)" \
  "$(crlf wine "$win/vantrel.exe" --list "müsik/Größe ñ.xm" müsik/nö.xm)"
for arguments in "--list müsik/nö.xm" "müsik/nö.xm" "--bogus"; do
  "$linux/vantrel" $arguments >/dev/null 2>&1
  expected=$?
  wine "$win/vantrel.exe" $arguments >/dev/null 2>&1
  code=$?
  [ $code -eq $expected ] || fail "vantrel.exe $arguments gave exit code $code, not $expected"
done

# The tools: the same lines as Linux's.
same "vantrel-syncs" "$("$linux/vantrel-syncs" "$linux/assets/song-0.xm" 60 --accents 2>&1)" \
  "$(crlf wine "$win/vantrel-syncs.exe" "$win/assets/song-0.xm" 60 --accents)"
same "vantrel-3ds" "$("$linux/vantrel-3ds" "$linux/assets/player.3ds" --prepared 2>&1)" \
  "$(crlf wine "$win/vantrel-3ds.exe" "$win/assets/player.3ds" --prepared)"
video=$(wine "$win/vantrel-render.exe" --video show.mp4 --until 1 2>&1 | tr -d '\r')
code=$?
[ "$(head -n1 <<<"$video")" = "vantrel-render: --video show.mp4: this build has no video encoder" ] ||
  fail "--video said: $video"
wine "$win/vantrel-render.exe" --video show.mp4 --until 1 >/dev/null 2>&1
code=$?
[ $code -eq 2 ] || fail "--video gave exit code $code"

# The frame at 3 s drawn offscreen through the hidden window's context, beside Linux's.
wine "$win/vantrel-render.exe" --out windows --shot 3 --display-textures >"$work/out" 2>&1 ||
  fail "vantrel-render.exe failed: $(cat "$work/out")"
"$linux/vantrel-render" --out linux --shot 3 --display-textures >/dev/null 2>&1 || fail "vantrel-render failed"
for picture in frame-3.000.png display-3.000.png; do
  db=$("$psnr" "linux/$picture" "windows/$picture") || fail "$picture cannot be compared"
  echo "windows: $picture brightness PSNR $db dB"
  [ "$db" = inf ] || awk -v d="$db" 'BEGIN { exit !(d >= 40) }' || fail "$picture: only $db dB"
done

# The show in a window titled "Vantrel": its picture, and Escape ends it with 0 within 5 s.
wine "$win/vantrel.exe" --window >"$work/out" 2>&1 &
pid=$!
window=$(wait_window Vantrel) || { kill -9 $pid; fail "no window titled Vantrel: $(cat "$work/out")"; }
lit=0
for _ in $(seq 100); do
  lit=$(xwd -id "$window" -silent | "$screen_lit")
  awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' && break
  sleep 0.2
done
awk -v l="$lit" 'BEGIN { exit !(l > 0.5) }' || { kill -9 $pid; fail "the window is mostly black ($lit lit)"; }
# Right moves the song list's bar from the first row to the second. Six dumps a quarter second
# apart each side of the key, the bar settled (it slides for 0.3 s); playlist_bar names the row
# whose bar strips outshine the others' and by how much, which the same picture cannot pass twice.
# The show is 4 to 14 s in, where the bar's cycling colour stands well clear of the background.
grabs() { # NAME: six dumps of the window, printed as their file names
  for i in 1 2 3 4 5 6; do
    xwd -id "$window" -silent >"$work/$1-$i.xwd"
    echo "$work/$1-$i.xwd"
    sleep 0.25
  done
}
bar_on() { # WHAT ROW ANSWER
  awk -v a="$3" -v r="$2" 'BEGIN { split(a, f); exit !(f[1] == r && f[2] >= 10) }' ||
    { kill -9 $pid; fail "$1: the song list's bar is not clearly on row $2 (playlist_bar: $3)"; }
  echo "windows: $1 the song list's bar is on row $2, brighter by $(cut -d' ' -f2 <<<"$3")"
}
sleep 2
bar_on "before Right" 0 "$("$playlist_bar" $(grabs before))"
xdotool windowfocus "$window" 2>/dev/null
xdotool keydown Right; sleep 0.1; xdotool keyup Right
sleep 1
bar_on "after Right" 1 "$("$playlist_bar" $(grabs after))"
quit $pid

# Full screen on this 5:4 screen: the 4:3 picture 1280x960 in the middle, black bars above and
# below it (looked at until it shows, 20 s at most). --stats prints the frame figures on standard
# error once a second: four lines within 20 s more.
letterboxed() { # BOUNDS: the picture's "LEFT TOP WIDTH HEIGHT" within 2 pixels of 0 32 1280 960
  awk -v a="$1" 'BEGIN { split("0 32 1280 960", e); split(a, b)
    for (i = 1; i <= 4; ++i) if (e[i] - b[i] > 2 || b[i] - e[i] > 2) exit 1 }'
}
stats='^stats: [0-9]+\.[0-9] fps, [124] samples?, main thread [0-9]+\.[0-9] ms a frame, output latency [0-9]+\.[0-9] ms$'
stats_lines() { tr -d '\r' <"$work/out" | grep -cE "$stats"; }
wine "$win/vantrel.exe" --stats >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  bounds=$(xwd -root -silent | "$screen_lit" --bounds)
  letterboxed "$bounds" && break
  sleep 0.2
done
letterboxed "$bounds" ||
  { kill -9 $pid; fail "full screen, the picture lies at $bounds, not at 0 32 1280 960: $(cat "$work/out")"; }
for _ in $(seq 100); do [ "$(stats_lines)" -ge 4 ] && break; sleep 0.2; done
lines=$(stats_lines)
[ "$lines" -ge 4 ] || { kill -9 $pid; fail "--stats printed $lines lines of frame figures: $(cat "$work/out")"; }
quit $pid
echo "windows: full screen letterboxed at $bounds; --stats: $lines lines"

# A monitor this machine has not: the message and exit code of the Linux build.
wine "$win/vantrel.exe" --display 1 >"$work/out" 2>&1
code=$?
same "--display 1" "$(SDL_AUDIODRIVER=dummy "$linux/vantrel" --display 1 2>&1; echo "exit $?")" \
  "$(tr -d '\r' <"$work/out"; echo "exit $code")"

# No usable sound device: the box titled "Vantrel Error", Return on it, exit code -1 (255).
SDL_AUDIODRIVER=no-such-driver wine "$win/vantrel.exe" --window >"$work/out" 2>&1 &
pid=$!
box=$(wait_window "Vantrel Error") || { kill -9 $pid; fail "no message box appeared: $(cat "$work/out")"; }
xdotool windowfocus "$box" 2>/dev/null
xdotool key --window "$box" Return
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "Return on the message box did not end the program"; fi
wait $pid
code=$?
[ $code -eq 255 ] || fail "no sound device gave exit code $code"

[ $status -eq 0 ] || exit 1
echo "windows: PASS"
