#!/usr/bin/env bash
# make web: the page in WEB_BUILD/site (index.html, index.js, index.wasm). Installs what it needs,
# builds the browser's libraries once (kept in WEB_BUILD/libs), the asset generators in the host
# build HOST_BUILD (the same files on either side), then the page.
#   bash scripts/web.sh WEB_BUILD HOST_BUILD [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$(realpath -m "$1")
host=$(realpath -m "$2")
jobs=${3:-$(nproc)}
bash "$root/scripts/setup.sh" web
bash "$root/scripts/web-libraries.sh" "$web/libs" "$jobs"
cmake -S "$root" -B "$host" -G Ninja >/dev/null
cmake --build "$host" -j "$jobs" --target embed gen-model gen-images gen-songs
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$root" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTREL_WEB_LIBS="$web/libs" -DVANTREL_HOST_BUILD="$host" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build "$web" -j "$jobs" --target vantrel
du -sh "$web/site"
