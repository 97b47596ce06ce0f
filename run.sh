#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
wm=
trap 'kill ${wm:+$wm} $xvfb 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$displayfile")"
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
if command -v openbox > /dev/null; then openbox > /dev/null 2>&1 & wm=$!; fi
build/bin/quorvell &
app=$!
# The bar is ready when the window manager has framed it and the splash has
# gone (at most 10 seconds).
ready() {
    local w types="" framed=""
    for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        types+=" $(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null)"
        xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && framed=1
    done
    [[ $types == *_NET_WM_WINDOW_TYPE_NORMAL* && $types != *_NET_WM_WINDOW_TYPE_SPLASH* && -n $framed ]]
}
for _ in $(seq 100); do ready && break; sleep 0.1; done
import -window root "$shot"
kill -TERM $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "No display: Quorvell ran on a virtual X server; its screenshot is $shot"
