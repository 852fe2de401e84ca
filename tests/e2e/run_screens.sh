#!/usr/bin/env bash
# End to end: where the picture lands on screens of another shape than 4:3, with and without a
# window manager, full screen and in a window; and no display at all.
# Usage: run_screens.sh BUILD_DIR
set -u
build=$1
vantrel=$build/vantrel
screen_lit=$build/tests/e2e/screen_lit
source "$(dirname "$0")/x_session.sh"

# expect_bounds WHAT EXPECTED ACTUAL: lit rectangles "LEFT TOP WIDTH HEIGHT", within 2 pixels.
expect_bounds() {
  awk -v e="$2" -v a="$3" 'BEGIN { n = split(e, x); split(a, y)
    for (i = 1; i <= n; ++i) if (x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1 }' ||
    fail "$1: the picture lies at $3, not at $2 (left top width height)"
}

# run_full_screen LABEL: the intro full screen on a 1920x1080 screen shows the whole 4:3 picture,
# 1440x1080 in the middle, black bars beside it.
run_full_screen() {
  SDL_AUDIODRIVER=dummy "$vantrel" >"$work/out" 2>&1 &
  pid=$!
  sleep 6
  kill -0 $pid 2>/dev/null || fail "$1: vantrel ended by itself: $(cat "$work/out")"
  expect_bounds "$1" "240 0 1440 1080" "$(xwd -root -silent | "$screen_lit" --bounds)"
  quit $pid
}

start_x 1920x1080
run_full_screen "full screen without a window manager"

start_x 1920x1080
start_wm
run_full_screen "full screen under openbox"

# In a window titled "Vantrel": 1024x768 at first, resizable; the picture follows the size given
# (800x800: 800x600 with bars above and below).
SDL_AUDIODRIVER=dummy "$vantrel" --window >"$work/out" 2>&1 &
pid=$!
win=$(wait_window Vantrel) || { kill -9 $pid; fail "no window titled Vantrel: $(cat "$work/out")"; }
sleep 5
size=$(xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$size" = 1024x768 ] || fail "the window is $size, not 1024x768"
expect_bounds "a 1024x768 window" "0 0 1024 768" "$(xwd -id "$win" -silent | "$screen_lit" --bounds)"
xdotool windowsize "$win" 800 800
sleep 1
expect_bounds "a window resized to 800x800" "0 100 800 600" \
  "$(xwd -id "$win" -silent | "$screen_lit" --bounds)"
quit $pid

# No display, or only a driver that shows nothing: "no display" and exit code 1, at once.
for case in "DISPLAY=" "SDL_VIDEODRIVER=offscreen" "SDL_VIDEODRIVER=dummy"; do
  env WAYLAND_DISPLAY= "$case" SDL_AUDIODRIVER=dummy timeout 20 "$vantrel" >"$work/out" 2>&1
  code=$?
  [ $code -eq 1 ] && grep -q "no display" "$work/out" ||
    fail "with $case: exit code $code, $(cat "$work/out")"
done
SDL_AUDIODRIVER=dummy timeout 20 "$vantrel" --display 3 >"$work/out" 2>&1
code=$?
[ $code -eq 1 ] && grep -q "no display 3" "$work/out" || fail "--display 3: exit code $code, $(cat "$work/out")"
echo "PASS"
