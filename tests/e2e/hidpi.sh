#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end at twice the scale (Xft.dpi 192 through the X resources, or
# QT_SCALE_FACTOR=2): the real program's bar reserves its column in device
# pixels, on the left and on the right, so that a maximised window stops
# beside it; and other panels' reservations, device pixels too, move the bar
# as far as they reach.
# Usage: hidpi.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2

start_x 2048 1536
new_home

client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
framed() { xprop -id "$BAR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '='; }
# near A B: A is B or at most a logical pixel (two device pixels) off: a
# one-pixel border is half a logical pixel, which Qt rounds either way.
near() { [ "$1" -ge $(($2 - 2)) ] && [ "$1" -le $(($2 + 2)) ]; }
# frame_is X Y: the bar's frame (device pixels) starts at X, Y; X may be
# "right:R" for a frame that ends at R.
frame_is() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    BAR_FRAME="$fx $fy $fw $fh"
    near "$fy" "$2" || return 1
    case "$1" in
        right:*) near $((fx + fw)) "${1#right:}" ;;
        *) near "$fx" "$1" ;;
    esac
}
# covers SIDE: the bar's reservation reaches from its edge of the screen to
# the far side of its frame and along its frame (device pixels), and no
# more than a logical pixel further.
covers() {
    local fx fy fw fh v
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    STRUT=$(xprop -id "$BAR" _NET_WM_STRUT_PARTIAL 2> /dev/null | sed -E 's/.*= //; s/,//g')
    read -r -a v <<< "$STRUT"
    [ "${#v[@]}" = 12 ] || return 1
    if [ "$1" = left ]; then
        [ "${v[0]}" -ge $((fx + fw)) ] && [ "${v[0]}" -le $((fx + fw + 2)) ] && [ "${v[1]}" = 0 ] \
            && [ "${v[4]}" -le "$fy" ] && [ "${v[5]}" -ge $((fy + fh - 1)) ] && [ "${v[5]}" -le $((fy + fh + 1)) ]
    else
        [ "${v[1]}" -ge $((2048 - fx)) ] && [ "${v[1]}" -le $((2048 - fx + 2)) ] && [ "${v[0]}" = 0 ] \
            && [ "${v[6]}" -le "$fy" ] && [ "${v[7]}" -ge $((fy + fh - 1)) ] && [ "${v[7]}" -le $((fy + fh + 1)) ]
    fi
}
probe() {
    xmessage -name probe -title probe "a maximised window" & PROBE_PID=$!
    wait_for 10 sh -c "xdotool search --pid $PROBE_PID --name '^probe\$' | grep -q ." || fail "no probe window"
    PROBE=$(xdotool search --pid "$PROBE_PID" --name '^probe$' | sed -n 1p)
    wait_for 10 shown "$PROBE" || fail "the probe was not mapped"
    wmctrl -i -r "$PROBE" -b add,maximized_vert,maximized_horz
}
# probe_between LEFT RIGHT: the maximised probe's client lies between LEFT
# and RIGHT (device pixels), reaching both but for its own borders.
probe_between() {
    local x y w h
    read -r x y w h < <(client_geometry "$PROBE")
    PROBE_AT="$x $y $w $h"
    [ "$x" -ge "$1" ] && [ "$x" -le $(($1 + 12)) ] && [ $((x + w)) -le "$2" ] && [ $((x + w)) -ge $(($2 - 12)) ]
}
stop_bar() {
    kill "$PROBE_PID" 2> /dev/null || true
    wmctrl -i -c "$BAR"
    ended 10 || fail "the bar did not close"
}

for how in resources scale; do
    if [ "$how" = resources ]; then
        echo "Xft.dpi: 192" | xrdb -merge
        unset QT_SCALE_FACTOR
    else
        xrdb -remove
        export QT_SCALE_FACTOR=2
    fi
    for side in left right; do
        cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=$([ $side = left ] && echo 1 || echo 0)
KeepOnTop=1
IconDir=$CONF/
INI
        "$PROGRAM" & APP_PID=$!
        wait_for 15 find_bar || fail "$how: the bar did not show"
        wait_for 10 framed || fail "$how: the bar was not framed"
        # Twice the width: 104 device pixels, one logical pixel (two device
        # pixels) from the edge.
        if [ $side = left ]; then
            wait_for 10 frame_is 2 2 || fail "$how: the bar is not at the left edge: $BAR_FRAME"
        else
            wait_for 10 frame_is right:2046 2 || fail "$how: the bar is not at the right edge: $BAR_FRAME"
        fi
        read -r fx fy fw fh < <(frame_geometry "$BAR")
        [ "$fw" -ge 102 ] || fail "$how: the bar is $fw device pixels wide"
        wait_for 10 covers $side || fail "$how, $side: the reservation $STRUT does not cover the frame $BAR_FRAME"
        probe
        read -r -a v <<< "$STRUT"
        if [ $side = left ]; then
            wait_for 10 probe_between "${v[0]}" 2048 || fail "$how, $side: the maximised window is at $PROBE_AT"
        else
            wait_for 10 probe_between 0 $((2048 - v[1])) || fail "$how, $side: the maximised window is at $PROBE_AT"
        fi
        pass "$how, $side: the bar at $BAR_FRAME reserves $STRUT; a maximised window stops beside it ($PROBE_AT)"
        if [ $side = right ]; then
            # Other panels in device pixels: 40 at the top, 30 at the right.
            "$XPROBE" panel top 40 > "$WORK/panel.id" & TOP_PID=$!
            "$XPROBE" panel right 30 > "$WORK/panel2.id" & RIGHT_PID=$!
            wait_for 10 frame_is right:2016 42 || fail "$how: the bar did not move beside the panels: $BAR_FRAME"
            read -r fx fy fw fh < <(frame_geometry "$BAR")
            wait_for 10 covers right || fail "$how: the reservation did not follow beside the panels: $STRUT"
            [ $((fy + fh)) -le 1536 ] || fail "$how: the bar runs off the screen: $BAR_FRAME"
            kill "$TOP_PID" "$RIGHT_PID"
            wait "$TOP_PID" "$RIGHT_PID" 2> /dev/null || true
            wait_for 10 frame_is right:2046 2 || fail "$how: the bar did not move back: $BAR_FRAME"
            pass "$how: a 40-pixel top panel and a 30-pixel right panel moved the bar to 42 and 2016 (device pixels)"
        fi
        stop_bar
    done
done
