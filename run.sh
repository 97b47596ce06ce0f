#!/usr/bin/env bash
# Installs what Quorvell needs, builds it and runs it. Without a display
# (neither DISPLAY nor WAYLAND_DISPLAY set) it starts a virtual X server, runs
# the program there, writes a screenshot to quorvell-screenshot.png and closes
# the program again.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
scripts/build.sh build -DQUORV_TESTS=OFF -DQUORV_BENCH=OFF

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/bin/quorvell
fi

shot="$PWD/quorvell-screenshot.png"
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$displayfile" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$displayfile")"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox > /dev/null; then openbox > /dev/null 2>&1 & fi
build/bin/quorvell &
app=$!
sleep 4
import -window root "$shot"
kill -TERM $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "No display: Quorvell ran on a virtual X server; its screenshot is $shot"
