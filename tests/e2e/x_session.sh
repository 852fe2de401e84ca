# Shared by the end-to-end scripts: an Xvfb of a chosen size on a random display number, an
# optional window manager, and looking windows up by name. Source it; call fail to end a test.
work=$(mktemp -d)
x_pids=()
trap 'for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# start_x WIDTHxHEIGHT: a fresh X server; DISPLAY points at it when it answers. The server
# picks a free display number itself and writes it once it listens (-displayfd), so that two
# servers never race for one number; the previous one is gone before the next starts. It never
# resets (-noreset): by default a server resets when its last client leaves, and a program that
# starts right after another one ended could find it refusing connections for that moment.
start_x() {
  for p in "${x_pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  x_pids=()
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 100); do
    if [ -s "$work/display" ]; then
      export DISPLAY=:$(head -1 "$work/display")
      xwininfo -root >/dev/null 2>&1 && return 0
    fi
    sleep 0.1
  done
  fail "Xvfb $1 did not start: $(cat "$work/xvfb.log")"
}

# x_answers: the current X server still takes connections.
x_answers() { xwininfo -root >/dev/null 2>&1; }

# start_wm: openbox on the current display; fails unless it really manages the screen (it has
# set the root's supporting-window-manager property, which names it).
start_wm() {
  openbox >"$work/openbox.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 50); do
    wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/ {print $NF}')
    [ -n "$wm" ] && xprop -id "$wm" _NET_WM_NAME 2>/dev/null | grep -q Openbox && return 0
    sleep 0.1
  done
  fail "openbox did not start: $(cat "$work/openbox.log")"
}

# window_id NAME: the id of the first window with that name, from the whole window tree (SDL's
# message box sets its name in a form that xdotool's search does not read).
window_id() {
  xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1; exit}'
}

# wait_window NAME: waits up to 20 s for the window; prints its id.
wait_window() {
  for _ in $(seq 200); do
    id=$(window_id "$1")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# quit PID: Escape, then the exit code must be 0 within 5 s.
quit() {
  xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$1" 2>/dev/null; then kill -9 "$1"; fail "Escape did not end the program within 5 s"; fi
  wait "$1"
  code=$?
  [ $code -eq 0 ] || fail "Escape gave exit code $code: $(cat "$work/out")"
}
