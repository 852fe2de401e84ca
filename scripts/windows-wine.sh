#!/usr/bin/env bash
# Starts (or stops) the wine server of the Windows build's prefix, persistent, with wine's own
# services running, so that the programs the build and the tests start under wine find them up:
# services first started by a test would keep the test runner's output open and it never ends.
#   bash scripts/windows-wine.sh start|stop PREFIX
set -euo pipefail
mkdir -p "$2"
export WINEPREFIX=$(cd "$2" && pwd) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  start)
    # A server already running for the prefix refuses a second one, and serves.
    setsid wineserver -p </dev/null >/dev/null 2>&1 || true
    # The first start makes the prefix; later ones only bring the services up.
    setsid wine cmd /c exit </dev/null >/dev/null 2>&1 ||
      { echo "windows-wine: wine cannot run programs in $WINEPREFIX" >&2; exit 1; }
    ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: windows-wine.sh start|stop PREFIX" >&2; exit 2 ;;
esac
