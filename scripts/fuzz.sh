#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
cmake -S . -B build-fuzz -G Ninja -DVANTREL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(ninja -C build-fuzz -t targets all | sed -n "s/^\(fuzz-[a-z0-9-]*\): .*/\1/p" | sort -u)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build build-fuzz -j "$(nproc)" --target $targets
for t in $targets; do
  echo "fuzzing $t for ${seconds}s"
  mkdir -p build-fuzz/corpus-$t
  log=build-fuzz/$t.log
  if ! ./build-fuzz/$t -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      build-fuzz/corpus-$t >"$log" 2>&1; then
    tail -60 "$log"
    echo "FAIL: $t found a fault (log in $log)"
    exit 1
  fi
  tail -1 "$log"
done
