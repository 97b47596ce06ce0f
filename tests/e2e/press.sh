#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a press on a slot's image, with the mouse captured to the slot's
# panel. The moves and the release count in the image's coordinates against
# the panel's size: released at image X 36 (beyond the panel's right edge in
# the panel's own coordinates) the slot starts its command; at image X -2
# (inside the panel) it does not.
# Usage: press.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home "ProgClick0=$WORK/bin/mark slot0,$WORK/bin/mark,0,$WORK/,Mark,0" \
    "ProgClick1=$WORK/bin/mark slot1,,0,$WORK/,Mark,0"
bare_xdg
mkdir -p "$WORK/bin"
stub mark <<SH
echo "\$1" >> "$WORK/marked"
SH
export PATH="$WORK/bin:/usr/bin:/bin"
# Slot 0's image sizes itself to its picture: it needs one to be pressed.
convert -size 32x32 xc:red "$CONF/qicon0.ico"

start_bar

# Slot 0: the panel at 6, 0 of the bar, 38 x 38; pressed, its image stands at
# 4, 4 of the panel, that is at 10, 4 of the bar.
press_release_at() {
    xdotool mousemove --window "$BAR" 20 20 mousedown 1
    xdotool mousemove --window "$BAR" "$1" 20
    xdotool mousemove --window "$BAR" "$1" 21 mouseup 1
}
# Image X 36 (panel X 40): inside, the slot starts.
press_release_at 46
wait_for 10 test -s "$WORK/marked" || fail "a release at image X 36 started nothing"
pass "released at image X 36, beyond the panel's own right edge, the slot started"
# Image X -2 (panel X 2): outside, nothing starts. A click on slot 1 (top 39)
# comes after it, so a start of slot 0 would come first.
press_release_at 8
xdotool mousemove --window "$BAR" 20 58 click 1
wait_for 10 grep -q slot1 "$WORK/marked" || fail "a click on slot 1 started nothing"
[ "$(cat "$WORK/marked")" = "$(printf 'slot0\nslot1')" ] \
    || fail "a release at image X -2 started the slot: $(cat "$WORK/marked")"
pass "released at image X -2, inside the panel, the slot did not start"

kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
