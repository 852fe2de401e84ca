#!/usr/bin/env bash
# The browser stage of make test: the page (make web), the browser's driver from npm (the locked
# version, its install scripts not run), the desktop's frame to compare with, then the page's
# tests in headless Chromium. The page's screenshot is left in WEB_BUILD/test-out/page.png.
#   bash scripts/web-test.sh WEB_BUILD HOST_BUILD [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$(realpath -m "$1")
host=$(realpath -m "$2")
jobs=${3:-$(nproc)}
bash "$root/scripts/web.sh" "$web" "$host" "$jobs"
command -v chromium >/dev/null || { echo "web-test: chromium is not installed" >&2; exit 1; }

driver=$web/driver
mkdir -p "$driver"
if ! cmp -s "$root/web/test/package-lock.json" "$driver/package-lock.json" ||
  [ ! -d "$driver/node_modules/playwright-core" ]; then
  cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$driver/"
  (cd "$driver" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

out=$web/test-out
rm -rf "$out" && mkdir -p "$out"
cmake --build "$host" -j "$jobs" --target vantrel vantrel-render >/dev/null
"$host/vantrel-render" --out "$out" --shot 3 >/dev/null
module=$host/assets/song-6.mod
title=$("$host/vantrel" --list "$module" | cut -f2)
# playwright-core fails with the fetch setting that emcc's own runs need.
env -u NODE_OPTIONS NODE_PATH="$driver/node_modules" node "$root/web/test/page_test.js" \
  --site "$web/site" --frame "$out/frame-3.000.png" --module "$module" --title "$title" \
  --screenshot "$out/page.png"
