#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: another program keeps the settings folder locked (as
# `flock ~/.config/quorvell sleep 600` does) while the real program under Xvfb
# writes. A Properties OK and the close box each fail after the lock's limit
# with a box, the bar goes on and quorv.ini keeps its bytes; SIGTERM while the
# bar waits for the lock ends the program within a few seconds with status 0.
# Once the other lets go, the close writes as usual.
# Usage: folderlock.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home 'ProgClick0=/bin/true,,0,,True,0' '[QuorvHist]' 'CommandLine0=ls -l'
mkdir -p "$WORK/bin"
stub mytool <<< 'exit 0'
export PATH="$WORK/bin:$PATH"
cp "$CONF/quorv.ini" "$WORK/before.ini"

HOLDER=
hold() {
    # The holder's own process holds the lock: ending it lets go.
    (exec 9< "$CONF" && flock -x 9 && exec sleep 600) > /dev/null 2>&1 & HOLDER=$!
    wait_for 10 sh -c "! flock -n '$CONF' true" || fail "the holder did not take the lock"
}
trap 'kill $HOLDER 2> /dev/null || true; cleanup' EXIT

now_ms() { date +%s%3N; }
# waiting: the program has the settings folder itself open, as it does only
# while it takes the folder's lock.
waiting() {
    local fd
    for fd in /proc/"$APP_PID"/fd/*; do
        [ "$(readlink "$fd" 2> /dev/null)" = "${CONF%/}" ] && return 0
    done
    return 1
}
# started: the start is over (the splash has gone; the other windows exist):
# the bar is the program's one visible window.
started() { [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null | wc -l)" -eq 1 ]; }
unchanged() { cmp -s "$CONF/quorv.ini" "$WORK/before.ini"; }

start_bar() {
    "$PROGRAM" & APP_PID=$!
    wait_for 15 find_bar || fail "the bar did not show"
    wait_for 10 bar_at 1 || fail "the bar was not placed: ${BAR_FRAME:-no frame}"
    wait_for 15 started || fail "the splash stayed"
    ! waiting || fail "the settings folder is open before any write"
}

# properties_ok: stores an item in slot 1 through the Properties dialog.
properties_ok() {
    xdotool mousemove --window "$BAR" 20 58 click 3
    wait_for 10 has_window Properties || fail "no Properties dialog"
    PROPS=$(window_named Properties)
    xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
    wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
    xdotool type --delay 20 "My Tool"
    xdotool key Tab
    xdotool type --delay 20 "mytool"
    xdotool key Return
}

# answered WHAT SINCE: the error box came within 10 s of SINCE; answers it.
answered() {
    wait_for 10 has_window Quorvell || { stuck "$APP_PID"; fail "$1: no box"; }
    took=$(($(now_ms) - $2))
    BOX=$(window_named Quorvell)
    xdotool windowactivate --sync "$BOX" 2> /dev/null || true
    wait_for 10 focused "$BOX" || fail "$1: the box did not take the focus"
    xdotool key Return
    wait_for 10 gone "$BOX" || fail "$1: the box stayed"
}

start_bar
hold

t0=$(now_ms)
properties_ok
answered "Properties OK" "$t0"
unchanged || fail "Properties OK changed quorv.ini: $(cat "$CONF/quorv.ini")"
kill -0 "$APP_PID" || fail "the program ended"
pass "Properties OK with the folder locked: a box after ${took} ms, quorv.ini as it was"

t0=$(now_ms)
wmctrl -i -c "$BAR"
answered "the close box" "$t0"
unchanged || fail "the close changed quorv.ini: $(cat "$CONF/quorv.ini")"
shown "$BAR" || fail "the bar closed without its close writes"
pass "the close box with the folder locked: a box after ${took} ms, the bar stays, quorv.ini as it was"

# SIGTERM while the close box waits for the lock.
wmctrl -i -c "$BAR"
wait_for 10 waiting || fail "the close did not wait for the lock"
t0=$(now_ms)
kill -TERM "$APP_PID"
ended 5 || { stuck "$APP_PID"; fail "SIGTERM during the close's wait did not end the program"; }
pass "SIGTERM during the close's wait: status 0 after $(($(now_ms) - t0)) ms"
unchanged || fail "quorv.ini changed: $(cat "$CONF/quorv.ini")"

# SIGTERM while a Properties OK waits for the lock.
start_bar
properties_ok
wait_for 10 waiting || fail "Properties OK did not wait for the lock"
t0=$(now_ms)
kill -TERM "$APP_PID"
ended 5 || { stuck "$APP_PID"; fail "SIGTERM during the item's wait did not end the program"; }
pass "SIGTERM during the item's wait: status 0 after $(($(now_ms) - t0)) ms"
unchanged || fail "quorv.ini changed: $(cat "$CONF/quorv.ini")"

# The other lets go: the item and the close are written again.
kill "$HOLDER"
wait "$HOLDER" 2> /dev/null || true
HOLDER=
start_bar
properties_ok
wait_for 10 grep -qx 'ProgClick1=mytool,mytool,0,,My Tool,0' "$CONF/quorv.ini" \
    || fail "the item was not stored once the lock was free: $(cat "$CONF/quorv.ini")"
wmctrl -i -c "$BAR"
ended 5 || { stuck "$APP_PID"; fail "the bar did not close"; }
pass "with the lock let go the item is stored and the bar closes"
