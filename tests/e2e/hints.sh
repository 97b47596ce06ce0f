#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the bar's hints under the pointer. With hints off, the pointer
# at rest on a slot, a scroll button or the Control button shows no tool tip;
# Show hints in the Control panel brings them, each shown beside the pointer;
# off again, none shows; the close writes the option. Qt shows the tool tips
# of the active window only: the bar is activated before each rest.
# Usage: hints.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home 'ShowHints=0' 'ProgClick0=/bin/true,,0,,Named,0'
start_bar

# The widgets with a tool tip, at places in the bar's client area on a
# 768-pixel screen. A widget just clicked shows its tool tip again only once
# another widget's tool tip has shown (Qt's way): the Control button, clicked
# for the panel, comes last.
SPOTS=(slot:25,19 scroll-button:35,638 Control-button:25,660)

# tip_shown: a tool-tip window of the program shows; sets TIP to it.
tip_shown() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q '= _NET_WM_WINDOW_TYPE_TOOLTIP'; then
            TIP=$w
            return 0
        fi
    done
    return 1
}
no_tip() { ! tip_shown; }

# rest X,Y: the pointer leaves the bar until no tool tip shows, the bar is
# activated, and the pointer comes to rest at X,Y of the bar.
rest() {
    xdotool mousemove 900 100
    wait_for 10 no_tip || fail "a tool tip stayed after the pointer left the bar"
    xdotool windowactivate --sync "$BAR" 2> /dev/null || true
    wait_for 10 active "$BAR" || fail "the bar did not become active"
    xdotool mousemove --window "$BAR" "${1%,*}" "${1#*,}"
}

# no_hints PHASE SPOT...: no SPOT shows a tool tip while the pointer rests on it.
no_hints() {
    local phase=$1 spot
    shift
    for spot in "$@"; do
        rest "${spot#*:}"
        holds 2 no_tip || fail "$phase: a tool tip showed on the ${spot%%:*}"
    done
    pass "$phase: no tool tip on: ${*%%:*}"
}

# toggle_hints: Show hints in the Control panel, then OK.
toggle_hints() {
    open_control
    xdotool key --delay 150 alt+h Return
    wait_for 10 gone "$CONTROL" || fail "OK did not close the Control panel"
}

no_hints "hints off at start" "${SPOTS[@]}"

toggle_hints
for spot in "${SPOTS[@]}"; do
    rest "${spot#*:}"
    wait_for 10 tip_shown || fail "hints on: no tool tip on the ${spot%%:*}"
    # The tip is the one beside the pointer.
    eval "$(xdotool getmouselocation --shell)"
    tx=$(xwininfo -id "$TIP" | awk '/Absolute upper-left X/ {print $4}')
    ty=$(xwininfo -id "$TIP" | awk '/Absolute upper-left Y/ {print $4}')
    [ "$tx" -lt $((X + 100)) ] && [ "$ty" -gt $((Y - 60)) ] && [ "$ty" -lt $((Y + 60)) ] \
        || fail "the ${spot%%:*}'s tool tip at $tx,$ty, the pointer at $X,$Y"
done
pass "hints on: each shows its tool tip beside the pointer"

# The Control button, clicked just now, would show none either way.
toggle_hints
no_hints "hints off again" "${SPOTS[@]:0:2}"

kill -TERM "$APP_PID"
ended 10 || fail "the bar did not end on SIGTERM"
grep -qx 'ShowHints=0' "$CONF/quorv.ini" || fail "the close wrote $(grep ShowHints "$CONF/quorv.ini")"
pass "the close wrote hints off"
