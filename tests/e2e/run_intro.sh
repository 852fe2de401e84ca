#!/usr/bin/env bash
# End to end: the real vantrel binary in a real window under Xvfb, its sound written to a file by
# SDL's disk audio driver.
# Usage: run_intro.sh BUILD_DIR
set -u
build=$1
vantrel=$build/vantrel
screen_lit=$build/tests/e2e/screen_lit
source "$(dirname "$0")/x_session.sh"
start_x 1024x768

# 1. The intro runs, lights the screen, takes an arrow key, and Escape ends it with 0; the music
# fades out with the picture and ends in silence. Its standard output, a pipe, gets nothing.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$vantrel" > >(cat >"$work/piped") 2>"$work/out" &
pid=$!
sleep 7
kill -0 $pid 2>/dev/null || fail "vantrel ended by itself: $(cat "$work/out")"
lit=$(xwd -root -silent | "$screen_lit") || fail "no screen dump"
awk -v l="$lit" 'BEGIN { exit !(l > 0.2) }' || fail "the screen is mostly black ($lit lit)"
xdotool keydown Right; sleep 0.2; xdotool keyup Right
sleep 1
kill -0 $pid 2>/dev/null || fail "vantrel ended after an arrow key"
start=$(date +%s.%N)
quit $pid
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s < 1.5) }' || fail "Escape took $(awk -v s="$start" -v e="$end" 'BEGIN{print e-s}') s"
sleep 0.2
[ -f "$work/piped" ] && [ ! -s "$work/piped" ] || fail "the program wrote into a pipe: $(head -c 200 "$work/piped" | od -c | head -3)"
# peak FROM LENGTH: the loudest sample of the recorded sound in that stretch (seconds; FROM may
# count from the end, as -0.6).
peak() {
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/audio.raw" -n trim "$1" "$2" stat 2>&1 |
    awk '/Maximum amplitude/ {print $3}'
}
before=$(peak -0.7 0.2) last=$(peak -0.03 0.03)
awk -v b="$before" -v l="$last" 'BEGIN { exit !(b > 0.02 && l == 0) }' ||
  fail "the music does not fade to silence at the end (peak $before before the fade, $last at the end)"

# 1b. On a terminal (script's pseudo-terminal) a status line says what plays, rewritten in place
# with carriage returns as the time goes on; the seek key moves its position.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  script -qfec "$vantrel" "$work/typescript" </dev/null >/dev/null 2>"$work/out" &
pid=$!
sleep 6
kill -0 $pid 2>/dev/null || fail "vantrel on a terminal ended by itself: $(cat "$work/out" "$work/typescript")"
xdotool keydown period; sleep 0.1; xdotool keyup period
sleep 1.5
quit $pid
status() { tr '\r' '\n' <"$work/typescript" | grep -E "$1" | sort -u | wc -l; }
line='^  0  kestryn - skyline drive +[0-9]:[0-9][0-9] / 2:05  vol 0 dB$'
[ "$(status "$line")" -ge 3 ] ||
  fail "no status line rewritten as the time goes on: $(od -c "$work/typescript" | head -8)"
grep -q $'\r  0  kestryn' "$work/typescript" || fail "the status line is not rewritten in place"
[ "$(status '^  0  kestryn - skyline drive +0:1[0-9] / 2:05')" -ge 1 ] ||
  fail "the seek key did not move the status line to 0:1x: $(tr '\r' '\n' <"$work/typescript" | tail -3)"

# 2. With no sound device the program says so in a message box (and on standard error), after
# the pause; the box's default key dismisses it and the program ends with 255. On a server of its
# own: once, on a busy machine, the first one had stopped answering by now (said here if so).
x_answers || echo "note: the X server of the first run no longer answers: $(cat "$work/xvfb.log")"
start_x 1024x768
SDL_AUDIODRIVER=no-such-driver "$vantrel" >"$work/out" 2>&1 &
pid=$!
box=$(wait_window "Vantrel Error") || { kill -9 $pid; fail "no message box appeared: $(cat "$work/out")"; }
grep -q "^vantrel: Error initializing sound device: .*SDL_AUDIODRIVER chooses the output" "$work/out" ||
  fail "no sound-device message with SDL's reason and the hint on standard error: $(cat "$work/out")"
kill -0 $pid 2>/dev/null || fail "the program ended before its message box was answered"
xdotool key --window "$box" Return
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "Return on the message box did not end the program"; fi
wait $pid
code=$?
[ $code -eq 255 ] || fail "sound-device failure gave exit code $code"

# 3. The box's life: a signal ends the program while its message box is up, as it ends any other,
# and the box ends with it, even after a kill that the program cannot see coming.
for signal in TERM INT HUP KILL; do
  SDL_AUDIODRIVER=no-such-driver "$vantrel" >"$work/out" 2>&1 &
  pid=$!
  wait_window "Vantrel Error" >/dev/null || { kill -9 $pid; fail "no message box for SIG$signal: $(cat "$work/out")"; }
  kill -$signal $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "SIG$signal did not end the program while its message box was up"; fi
  for _ in $(seq 100); do [ -z "$(window_id "Vantrel Error")" ] && break; sleep 0.05; done
  [ -z "$(window_id "Vantrel Error")" ] || fail "the message box outlived the program after SIG$signal"
done
# 4. Minimised, the program draws nothing and takes under a tenth of a core; restored, it draws
# again. A window manager minimises it.
x_answers || start_x 1024x768
start_wm
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$vantrel" --window >"$work/out" 2>&1 &
pid=$!
win=$(wait_window Vantrel) || { kill -9 $pid; fail "no window to minimise: $(cat "$work/out")"; }
sleep 4
hz=$(getconf CLK_TCK)
# cpu SECONDS: the share of a core the program takes over that long.
cpu() {
  local a b
  a=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep "$1"
  b=$(awk '{print $14 + $15}' /proc/$pid/stat)
  awk -v a="$a" -v b="$b" -v s="$1" -v hz="$hz" 'BEGIN { printf "%.3f", (b - a) / hz / s }'
}
xdotool windowminimize "$win"
sleep 1
hidden=$(cpu 3)
awk -v c="$hidden" 'BEGIN { exit !(c < 0.1) }' || fail "minimised, the program takes $hidden of a core"
xdotool windowactivate "$win" 2>/dev/null || xdotool windowmap "$win"
sleep 1
shown=$(cpu 2)
awk -v c="$shown" 'BEGIN { exit !(c > 0.3) }' || fail "restored, the program does not draw again ($shown of a core)"
kill -0 $pid 2>/dev/null || fail "the program ended while minimised: $(cat "$work/out")"
kill $pid

echo "PASS"
