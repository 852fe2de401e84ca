#!/usr/bin/env bash
# The live program's figures, in a 1024x768 window on an Xvfb of its own with LP_NUM_THREADS
# rasterizer threads (2 unless set): it runs until it has stepped down to the sample count it
# keeps (1 on llvmpipe at two threads, its edges smoothed), settles, and is then watched for
# SECONDS (default 10):
#   live_samples             the samples per pixel it settled on
#   live_frames_per_refresh  frames presented per refresh of the 60 Hz display (at most 1)
#   live_cores               processor time of the whole process (every thread) per second
#   live_cpu_ms_per_frame    that processor time per frame presented, which a busy machine moves
#                            less than either
# Usage: live-bench.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
source "$(dirname "$0")/../tests/e2e/x_session.sh"
command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/setup.sh installs it with the test tools)"
start_x 1024x768

export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
SDL_AUDIODRIVER=dummy "$build/vantrel" --window --stats 2>"$work/stats" &
pid=$!
x_pids+=("$pid")

# The stats lines name the samples; the count is kept once the step-down's window has passed
# with it (at most two steps of 3 s after the first frames).
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || fail "vantrel ended: $(cat "$work/stats")"
  [ "$(grep -c '^stats:' "$work/stats")" -ge 10 ] && break
  sleep 0.1
done
sleep 2

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
lines_before=$(grep -c '^stats:' "$work/stats")
cpu0=$(cpu_ticks)
t0=$(date +%s.%N)
sleep "$seconds"
cpu1=$(cpu_ticks)
t1=$(date +%s.%N)
kill "$pid"
wait "$pid" 2>/dev/null || true

# The stats lines of the watched seconds: "stats: 59.8 fps, 1 sample, ...".
tail -n +"$((lines_before + 1))" "$work/stats" | grep '^stats:' | awk -v cpu="$((cpu1 - cpu0))" \
  -v ticks="$ticks" -v wall="$(echo "$t1 - $t0" | bc -l)" '
  { fps += $2; samples = $4; n++ }
  END {
    if (n == 0) { print "live-bench: no stats line while watched"; exit 1 }
    printf "live_samples: %d\n", samples
    printf "live_frames_per_refresh: %.4f\n", fps / n / 60
    printf "live_cores: %.4f\n", cpu / ticks / wall
    printf "live_cpu_ms_per_frame: %.4f\n", 1000 * cpu / ticks / (fps / n * wall)
  }'
