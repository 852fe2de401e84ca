#!/usr/bin/env bash
# End to end: the real vantrel binary in a real window under Xvfb, with SDL's dummy audio driver.
# Usage: run_intro.sh BUILD_DIR
set -u
build=$1
vantrel=$build/vantrel
screen_lit=$build/tests/e2e/screen_lit
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

display=:$(( 90 + RANDOM % 800 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; xwd -root -silent >/dev/null 2>&1 && break; sleep 0.1; done

# 1. The intro runs, lights the screen, takes an arrow key, and Escape ends it with 0.
SDL_AUDIODRIVER=dummy "$vantrel" >"$work/out" 2>&1 &
pid=$!
sleep 7
kill -0 $pid 2>/dev/null || fail "vantrel ended by itself: $(cat "$work/out")"
lit=$(xwd -root -silent | "$screen_lit") || fail "no screen dump"
awk -v l="$lit" 'BEGIN { exit !(l > 0.2) }' || fail "the screen is mostly black ($lit lit)"
xdotool keydown Right; sleep 0.2; xdotool keyup Right
sleep 1
kill -0 $pid 2>/dev/null || fail "vantrel ended after an arrow key"
start=$(date +%s.%N)
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
end=$(date +%s.%N)
if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "Escape did not end the program within 5 s"; fi
wait $pid
code=$?
[ $code -eq 0 ] || fail "Escape gave exit code $code: $(cat "$work/out")"
awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s < 1.5) }' || fail "Escape took $(awk -v s="$start" -v e="$end" 'BEGIN{print e-s}') s"

# 2. With no sound device the program says so, after the pause, and ends with 255.
SDL_AUDIODRIVER=no-such-driver "$vantrel" >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "Error initializing sound device" "$work/out" && break; sleep 0.1; done
grep -q "Error initializing sound device" "$work/out" || fail "no sound-device message: $(cat "$work/out")"
# Dismiss the message box with its default key; give up after 30 s.
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || break
  win=$(xdotool search --name "Vantrel Error" 2>/dev/null | head -1)
  if [ -n "$win" ]; then xdotool key --window "$win" Return; xdotool mousemove 512 384 key Return; fi
  sleep 0.3
done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; fail "the sound-device message did not end the program"; fi
wait $pid
code=$?
[ $code -eq 255 ] || fail "sound-device failure gave exit code $code"
echo "PASS"
