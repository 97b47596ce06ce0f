#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: with Keep on top the real program's bar reserves its column of
# the screen, so that a maximised window stops beside it: the bar sets
# _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT for its frame at its side, moves the
# reservation with a side switch and removes it with Keep on top off. The bar
# itself never moves inward by its own reservation.
# Usage: strut.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
KeepOnTop=0
ShowHints=1
IconDir=$CONF/
INI

start_bar

# A maximised window of another program.
xmessage -name probe -title probe "a maximised window" & PROBE_PID=$!
probe_window() { PROBE=$(xdotool search --pid "$PROBE_PID" --name '^probe$' 2> /dev/null | sed -n 1p); [ -n "$PROBE" ]; }
wait_for 10 probe_window || fail "no probe window"
wait_for 10 sh -c "xprop -id $PROBE _NET_FRAME_EXTENTS | grep -q =" || fail "the probe was not framed"
wmctrl -i -r "$PROBE" -b add,maximized_vert,maximized_horz
# probe_spans X WIDTH: the maximised probe's frame starts at X and is WIDTH wide.
probe_spans() {
    local x y w h
    read -r x y w h < <(frame_geometry "$PROBE")
    PROBE_FRAME="$x $y $w $h"
    [ "$x $w" = "$1 $2" ]
}
full_strut() {
    local value
    value=$(xprop -id "$BAR" _NET_WM_STRUT 2> /dev/null | sed -E 's/.*= //; s/,//g')
    [ "$value" = "$1" ]
}
wait_for 10 probe_spans 0 1024 || fail "the probe is not maximised over the whole screen: ${PROBE_FRAME:-}"
strut none || fail "a reservation without Keep on top: $STRUT"
pass "without Keep on top the maximised window takes the whole width"

# options KEYS...: opens the Control panel, presses KEYS and OK.
options() {
    # Without Keep on top the maximised window may cover the bar.
    wmctrl -i -a "$BAR"
    wait_for 10 active "$BAR" || fail "the bar did not come to the front"
    open_control
    xdotool key --delay 150 "$@" Return
    wait_for 10 gone "$CONTROL" || fail "OK did not close the panel"
}

options alt+t
read -r _ top _ height <<<"$BAR_FRAME"
bottom=$((top + height - 1))
wait_for 10 strut "53 0 0 0 $top $bottom 0 0 0 0 0 0" \
    || fail "no left reservation for the bar's column: $STRUT (frame $BAR_FRAME)"
full_strut "53 0 0 0" || fail "no _NET_WM_STRUT for older window managers"
wait_for 10 probe_spans 53 971 || fail "the maximised window does not stop beside the bar: $PROBE_FRAME"
# The bar's own reservation must not push it inward, also once the window
# manager's work area has it.
holds 1 bar_at 1 || fail "the bar moved inward by its own reservation: $BAR_FRAME"
pass "with Keep on top the maximised window stops beside the bar ($PROBE_FRAME), the bar stays at 1"

options alt+r
wait_for 10 bar_at 971 || fail "bar not moved to the right edge: ${BAR_FRAME:-no frame}"
wait_for 10 strut "0 53 0 0 0 0 $top $bottom 0 0 0 0" || fail "no right reservation: $STRUT"
wait_for 10 probe_spans 0 971 || fail "the maximised window does not stop at the bar on the right: $PROBE_FRAME"
holds 1 bar_at 971 || fail "the bar moved inward on the right: $BAR_FRAME"
pass "a side switch moved the reservation ($PROBE_FRAME)"

options alt+t
wait_for 10 strut none || fail "Keep on top off kept the reservation: $STRUT"
full_strut "" || xprop -id "$BAR" _NET_WM_STRUT | grep -q "not found" || fail "_NET_WM_STRUT kept"
wait_for 10 probe_spans 0 1024 || fail "the maximised window did not take the whole width again: $PROBE_FRAME"
pass "Keep on top off removed the reservation"

# Keep on top from the settings file reserves the edge from the start.
wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
grep -qx "KeepOnTop=0" "$CONF/quorv.ini" || fail "KeepOnTop not written"
sed -i 's/^KeepOnTop=0/KeepOnTop=1/; s/^BarOnLeft=0/BarOnLeft=1/' "$CONF/quorv.ini"
"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show again"
wait_for 10 bar_at 1 || fail "bar not at the left edge: ${BAR_FRAME:-no frame}"
read -r _ top _ height <<<"$BAR_FRAME"
wait_for 10 strut "53 0 0 0 $top $((top + height - 1)) 0 0 0 0 0 0" || fail "no reservation at start: $STRUT"
wait_for 10 probe_spans 53 971 || fail "the maximised window does not stop beside the bar: $PROBE_FRAME"
holds 1 bar_at 1 || fail "the bar moved inward by its own reservation: $BAR_FRAME"
pass "Keep on top from the settings reserves the edge at start"
kill "$PROBE_PID"
