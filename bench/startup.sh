#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program: time from its start to the bar's window being shown on an
# X server, and its peak memory, with 30 slots whose items all have icons.
# Usage: bench/startup.sh [PROGRAM] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=${1:-build/bin/quorvell}
RUNS=${2:-10}
WORK=$(mktemp -d)
trap 'kill ${APP:-} ${WM:-} ${XV:-} 2>/dev/null || true; rm -rf "$WORK"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1300x24 -nolisten tcp 3> "$WORK/display" > /dev/null 2>&1 & XV=$!
until [ -s "$WORK/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$WORK/display")"
until xdpyinfo > /dev/null 2>&1; do sleep 0.05; done
openbox > /dev/null 2>&1 & WM=$!
until wmctrl -m > /dev/null 2>&1; do sleep 0.05; done

export XDG_CONFIG_HOME=$WORK
CONF=$WORK/quorvell
mkdir -p "$CONF"
{
    echo "[Quorvell]"
    echo "IconDir=$CONF/"
    for n in $(seq 0 29); do
        echo "ProgClick$n=/usr/bin/prog$n --option,/usr/bin/prog$n,0,/tmp/,Program $n,0"
        convert -size 32x32 "xc:hsl($((n * 12)),80%,60%)" "ico:$CONF/qicon$n.ico"
    done
} > "$CONF/quorv.ini"

total=0
peak=0
for run in $(seq "$RUNS"); do
    start=$(date +%s%N)
    "$PROGRAM" & APP=$!
    until xdotool search --onlyvisible --pid "$APP" > /dev/null 2>&1; do sleep 0.002; done
    end=$(date +%s%N)
    sleep 0.3
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$APP/status")
    kill -TERM "$APP"; wait "$APP" 2>/dev/null || true; APP=
    ms=$(( (end - start) / 1000000 ))
    total=$((total + ms))
    [ "$hwm" -gt "$peak" ] && peak=$hwm
    echo "run $run: shown after $ms ms, peak RSS $((hwm / 1024)) MiB"
done
echo "mean time to shown: $((total / RUNS)) ms over $RUNS runs; peak RSS $((peak / 1024)) MiB"
