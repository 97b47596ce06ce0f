#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end with two monitors: the real program's bar on the right of the
# first never reserves beyond its own monitor, whether RandR tells the
# monitors (Xvfb with two RandR monitors) or only Xinerama does (Xephyr with
# two Xinerama heads, where RandR shows one). A monitor that goes or comes
# back is followed at once: with the monitor beside the bar gone the bar
# reserves its column, with it back it reserves nothing.
# Usage: monitors.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

strut_is() {
    STRUT=$(xprop -id "$BAR" _NET_WM_STRUT_PARTIAL 2> /dev/null | sed -E 's/.*= //; s/,//g')
    case "$STRUT" in *"not found"*) STRUT=none ;; esac
    [ "$STRUT" = "$1" ]
}
start_bar() {
    new_home
    cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=0
KeepOnTop=1
IconDir=$CONF/
INI
    "$PROGRAM" & APP_PID=$!
    wait_for 15 find_bar || fail "the bar did not show"
}

# RandR: two monitors of 512 pixels side by side on a 1024-pixel screen.
start_x 1024 768
xrandr --setmonitor first 512/135x768/203+0+0 screen > /dev/null 2>&1 \
    && xrandr --setmonitor second 512/135x768/203+512+0 none > /dev/null 2>&1 \
    || fail "xrandr cannot make two monitors"
start_bar
wait_for 10 bar_at 459 || fail "the bar is not on the right of the first monitor: ${BAR_FRAME:-no frame}"
read -r _ top _ height <<<"$BAR_FRAME"
holds 1 strut_is none || fail "the bar reserves over the second monitor: $STRUT"
pass "RandR monitors: the bar on the right of the first monitor reserves nothing of the second"
# Unplugged: the bar's column is reserved at once, no other window changing.
xrandr --delmonitor second > /dev/null 2>&1
wait_for 10 strut_is "0 565 0 0 0 0 $top $((top + height - 1)) 0 0 0 0" \
    || fail "the reservation did not follow the monitor that went: $STRUT"
pass "the second monitor gone, the bar reserves its column ($STRUT)"
xrandr --setmonitor second 512/135x768/203+512+0 none > /dev/null 2>&1
wait_for 10 strut_is none || fail "the reservation did not follow the monitor that came back: $STRUT"
pass "the second monitor back, the bar reserves nothing again"
wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
kill "$WM_PID" "$XVFB_PID" 2> /dev/null || true
wait "$WM_PID" "$XVFB_PID" 2> /dev/null || true

# Xinerama: two heads of 800 x 600 in Xephyr.
command -v Xephyr > /dev/null || fail "Xephyr is not installed (scripts/install-deps.sh test)"
rm -f "$WORK/display"
Xvfb -displayfd 3 -screen 0 1700x700x24 -nolisten tcp 3> "$WORK/outer" > "$WORK/xvfb.log" 2>&1 &
OUTER_PID=$!
trap 'kill "$OUTER_PID" 2> /dev/null || true; cleanup' EXIT
wait_for 10 test -s "$WORK/outer" || fail "Xvfb did not start"
DISPLAY=":$(cat "$WORK/outer")" Xephyr +xinerama -screen 800x600 -screen 800x600 -nolisten tcp \
    -displayfd 3 3> "$WORK/display" > "$WORK/xephyr.log" 2>&1 &
XVFB_PID=$!
wait_for 10 test -s "$WORK/display" || fail "Xephyr did not start"
export DISPLAY=":$(cat "$WORK/display")"
wait_for 10 xdpyinfo || fail "Xephyr does not answer"
start_wm
start_bar
wait_for 10 bar_at 747 || fail "the bar is not on the right of the first head: ${BAR_FRAME:-no frame}"
holds 1 strut_is none || fail "the bar reserves over the second head: $STRUT"
pass "Xinerama heads: the bar on the right of the first head reserves nothing of the second"
