#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program's bar follows its screen. When the screen's
# resolution changes, and when another panel appears at an edge (and the
# work area changes) and goes, the bar moves to its place at its side and its
# own reservation follows it. The bar never reaches below the screen: a
# shorter screen drops slots, and they come back, up to those of start-up,
# when there is room again. Xvfb cannot
# change its size, so the program runs in Xephyr (with RandR) inside Xvfb.
# The controls are native windows (QT_USE_NATIVE_WINDOWS) so that the slots
# can be counted.
# Usage: screen.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2

command -v Xephyr > /dev/null || fail "Xephyr is not installed (scripts/install-deps.sh test)"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$WORK/outer" > "$WORK/xvfb.log" 2>&1 &
OUTER_PID=$!
trap 'kill "$OUTER_PID" 2> /dev/null || true; cleanup' EXIT
wait_for 10 test -s "$WORK/outer" || fail "Xvfb did not start"
DISPLAY=":$(cat "$WORK/outer")" Xephyr -displayfd 3 -screen 1024x768 -nolisten tcp \
    3> "$WORK/display" > "$WORK/xephyr.log" 2>&1 &
XVFB_PID=$!
wait_for 10 test -s "$WORK/display" || fail "Xephyr did not start"
export DISPLAY=":$(cat "$WORK/display")"
wait_for 10 xdpyinfo || fail "Xephyr does not answer"
start_wm

new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=0
KeepOnTop=1
ShowHints=1
IconDir=$CONF/
INI
export QT_USE_NATIVE_WINDOWS=1

# framed_at X Y [HEIGHT [SLOTS]]: the bar's frame stands at X, Y, HEIGHT high
# (its first height unless given) with SLOTS slots (those of start-up).
framed_at() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    BAR_FRAME="$fx $fy $fw $fh, $(slots) slots"
    [ "$fx $fy $fw $fh" = "$1 $2 52 ${3:-$HEIGHT}" ] && [ "$(slots)" = "${4:-$SLOTS}" ]
}
slots() {
    xwininfo -tree -id "$BAR" | awk '/^ +0x/ && / 38x38\+/ {n++} END {print n + 0}'
}
strut_left() { xprop -id "$BAR" _NET_WM_STRUT_PARTIAL 2> /dev/null | grep -q "= $1, 0, 0, 0, $2,"; }
strut_right() { xprop -id "$BAR" _NET_WM_STRUT_PARTIAL 2> /dev/null | grep -q "= 0, $1, 0, 0, 0, 0, $2,"; }
# resolution WxH: the X screen's new size.
resolution() {
    xrandr -s "$1" > /dev/null 2>&1 || true
    wait_for 10 sh -c "xdpyinfo | grep -q 'dimensions: *$1 '" || fail "xrandr did not make the screen $1"
}
# panel SIDE SIZE: another program's panel at that edge; sets PANEL_PID.
panel() {
    "$XPROBE" panel "$1" "$2" > "$WORK/panel.id" & PANEL_PID=$!
    wait_for 10 test -s "$WORK/panel.id" || fail "the panel did not start"
}
unpanel() {
    kill "$PANEL_PID"
    wait "$PANEL_PID" 2> /dev/null || true
}

start_bar 971
read -r _ _ _ HEIGHT <<<"$BAR_FRAME"
SLOTS=$(slots)
[ "$SLOTS" = 16 ] || fail "$SLOTS slots at start on a 768-pixel screen"
wait_for 10 strut_right 53 1 || fail "no reservation at start"

# On 600 pixels 12 slots: 578 pixels with openbox's frame, which the layout
# allows for.
FRAME_600=$((HEIGHT - 734 + 578))
resolution 800x600
wait_for 10 framed_at 747 1 "$FRAME_600" 12 || fail "the bar did not fit the screen of 800x600: $BAR_FRAME"
wait_for 10 strut_right 53 1 || fail "the reservation did not follow the smaller screen"
holds 1 framed_at 747 1 "$FRAME_600" 12 || fail "the bar did not stay fitted: $BAR_FRAME"
pass "a smaller screen moved the bar to 747, 1 and made it $FRAME_600 high with 12 slots"
# A panel at the right edge of the smaller screen: the edges are those of the
# screen's new size.
panel right 30
wait_for 10 framed_at 717 1 "$FRAME_600" 12 || fail "the bar did not move beside a right panel on the smaller screen: $BAR_FRAME"
wait_for 10 strut_right 83 1 || fail "the reservation does not reach past the bar: $(xprop -id "$BAR" _NET_WM_STRUT_PARTIAL)"
unpanel
wait_for 10 framed_at 747 1 "$FRAME_600" 12 || fail "the bar did not move back when the right panel went: $BAR_FRAME"
pass "a right panel on the smaller screen moved the bar to 717, 1"
resolution 1280x1024
wait_for 10 framed_at 1227 1 || fail "the bar did not follow the screen to 1280x1024: $BAR_FRAME"
pass "a larger screen moved the bar to 1227, 1 with the height and the $SLOTS slots of start-up"
resolution 1024x768
wait_for 10 framed_at 971 1 || fail "the bar did not come back to 971: $BAR_FRAME"

# The panels' tests, at the left edge.
open_control
xdotool key --delay 150 alt+l Return
wait_for 10 gone "$CONTROL" || fail "OK did not close the panel"
wait_for 10 framed_at 1 1 || fail "the bar did not move to the left: $BAR_FRAME"
wait_for 10 strut_left 53 1 || fail "no reservation on the left"

# Below a 40-pixel panel 727 pixels are left: one slot fewer.
panel top 40
wait_for 10 framed_at 1 41 $((HEIGHT - 39)) $((SLOTS - 1)) || fail "the bar did not fit below a new top panel: $BAR_FRAME"
wait_for 10 strut_left 53 41 || fail "the reservation did not follow the bar"
holds 1 framed_at 1 41 $((HEIGHT - 39)) $((SLOTS - 1)) || fail "the bar did not stay below the panel: $BAR_FRAME"
pass "a new top panel moved the bar to 1, 41, $((HEIGHT - 39)) high with $((SLOTS - 1)) slots"
unpanel
wait_for 10 framed_at 1 1 || fail "the bar did not move back when the panel went: $BAR_FRAME"
pass "the panel's end moved the bar back to 1, 1 with its $SLOTS slots"

panel left 30
wait_for 10 framed_at 31 1 || fail "the bar did not move beside a left panel: $BAR_FRAME"
wait_for 10 strut_left 83 1 || fail "the reservation does not reach past the bar: $(xprop -id "$BAR" _NET_WM_STRUT_PARTIAL)"
holds 1 framed_at 31 1 || fail "the bar did not stay beside the panel: $BAR_FRAME"
pass "a new left panel moved the bar to 31, 1 and its reservation to 83"
unpanel
wait_for 10 framed_at 1 1 || fail "the bar did not move back when the left panel went: $BAR_FRAME"
wait_for 10 strut_left 53 1 || fail "the reservation did not move back"
pass "the left panel's end moved the bar and its reservation back"
