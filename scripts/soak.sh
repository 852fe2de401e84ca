#!/usr/bin/env bash
# The long run: 30 minutes of scene time at 60 frames per second with a song switch every 20 s
# through all ten rows, checking that memory stays flat after the first minute, that no vertex
# ever has a non-finite position, and that the audio never goes silent for a second; then a
# shorter run of the real program under ThreadSanitizer with SDL's audio thread (dummy driver).
# Usage: soak.sh BUILD_DIR   (SOAK_SECONDS and TSAN_SECONDS shorten the runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SOAK_SECONDS:-1800}
tsan_seconds=${TSAN_SECONDS:-40}
out=$build/soak
rm -rf "$out"
mkdir -p "$out"

keys=()
for ((t = 20; t < seconds; t += 20)); do keys+=(--key "$t:right"); done
echo "soak: $seconds s of scene time"
"$build/vantrel-render" --out "$out" --until "$seconds" --report 10 "${keys[@]}" \
  --shot 60 --shot $((seconds / 2)) --shot $((seconds - 5)) | tee "$out/report.txt"

awk -v limit_kb=16384 '
  $1 == "report" {
    t = $2; rss = $4; nonfinite = $6; silence = $8
    if (t >= 60 && base == "") base = rss
    if (base != "" && rss > peak) peak = rss
  }
  END {
    fail = 0
    if (nonfinite != 0) { print "FAIL: " nonfinite " vertices with a non-finite position"; fail = 1 }
    if (silence >= 1.0) { print "FAIL: the audio went silent for " silence " s"; fail = 1 }
    if (base != "" && peak - base > limit_kb) {
      print "FAIL: memory grew by " peak - base " kB after the first minute"; fail = 1
    }
    if (!fail) print "soak: memory " base " kB after a minute, peak " peak " kB; no non-finite vertex; longest silence " silence " s"
    exit fail
  }' "$out/report.txt"

echo "soak: ThreadSanitizer, $tsan_seconds s of the real program"
cmake -S . -B build-tsan -G Ninja -DVANTREL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan --target vantrel -j "$(nproc)"
display=:$((90 + RANDOM % 800))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp" \
  ./build-tsan/vantrel >"$out/tsan.txt" 2>&1 &
pid=$!
sleep 4
for ((t = 0; t < tsan_seconds; t += 2)); do
  DISPLAY=$display xdotool keydown Right sleep 0.1 keyup Right
  sleep 1.9
done
DISPLAY=$display xdotool keydown Escape sleep 0.1 keyup Escape
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -9 $pid; echo "FAIL: the program did not end on Escape"; exit 1; }
wait $pid || { echo "FAIL: exit code $?"; cat "$out/tsan.txt"; exit 1; }
if grep -q "ThreadSanitizer" "$out/tsan.txt"; then
  echo "FAIL: ThreadSanitizer reports"; grep -A30 "WARNING: ThreadSanitizer" "$out/tsan.txt" | head -80
  exit 1
fi
echo "soak: no race reported"
