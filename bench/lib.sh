# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the benchmark scripts: a work directory, an own Xvfb (black root
# window) with openbox, settings of their own for every program, and the helpers
# to run a step. Set BENCH_NAME (for the progress lines), then source it from
# the repository's root; it exports DISPLAY.

WORK=$(mktemp -d)
XV='' WM=''
cleanup() {
    # The step that runs: timeout passes the signal on to the step's processes.
    if [ -s "$WORK/step.pid" ]; then kill "$(cat "$WORK/step.pid")" 2> /dev/null || true; fi
    if [ -n "$WM" ]; then kill "$WM" 2> /dev/null || true; fi
    if [ -n "$XV" ]; then kill "$XV" 2> /dev/null || true; fi
    wait 2> /dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

log() { echo "$BENCH_NAME: $*" >&2; }

waitFor() { # SECONDS COMMAND...: polls until the command succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@" > /dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# A black root window, so that an unpainted window is not taken for painted text.
Xvfb -br -displayfd 3 -screen 0 1280x1300x24 -nolisten tcp 3> "$WORK/display" > "$WORK/xvfb.log" 2>&1 &
XV=$!
waitFor 20 test -s "$WORK/display" || { log "Xvfb did not start"; exit 1; }
DISPLAY=":$(cat "$WORK/display")"
export DISPLAY
waitFor 20 xprop -root || { log "no X server on $DISPLAY"; exit 1; }
openbox > "$WORK/openbox.log" 2>&1 &
WM=$!
waitFor 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { log "openbox did not start"; exit 1; }

# Every program here gets its own settings, and no accessibility bus.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# run SECONDS COMMAND...: the command's output; a timeout or failure stops the run.
run() {
    local seconds=$1
    shift
    timeout -k 5 "$seconds" "$@" > "$WORK/out" 2> "$WORK/err" &
    echo $! > "$WORK/step.pid"
    local status=0
    wait $! || status=$?
    : > "$WORK/step.pid"
    if [ $status -ne 0 ]; then
        log "failed: $*"
        sed 's/^/    /' "$WORK/err" >&2
        exit 1
    fi
    cat "$WORK/out"
}
value() { sed -n "s/^$1=//p"; } # KEY: the value of KEY= in the input
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

