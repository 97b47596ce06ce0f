#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end, under the window manager WM (openbox, fluxbox, icewm, xfwm4,
# metacity, marco, kwin_x11): the real program's bar stands at its edge with
# Keep on top, also where the window manager keeps windows out of every
# reservation (asked for again, or as a dock while it reserves); nothing of it is cut off by side borders wider than the
# layout allows for (the frame grows, the client keeps 50 pixels); a
# maximised window stops beside it; Keep on top from the settings file is
# let go when switched off; and Keep on top off ends the reservation, also
# for a window manager that only sees a reservation change to zeros.
# The controls are native windows (QT_USE_NATIVE_WINDOWS), so that the X
# server knows their places.
# Usage: WM=NAME wms.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
SCREEN_H=768

start_x 1024 "$SCREEN_H"
new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
KeepOnTop=1
ShowHints=1
IconDir=$CONF/
INI
export QT_USE_NATIVE_WINDOWS=1

# client_geometry WINDOW: "x y width height" of the window without its frame.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
# fitted FW CW: a frame FW wide around a client CW wide is the bar's: 52
# wide, or wider around a client of 50 (not a bar that has yet to fit itself
# to a frame that came).
fitted() { [ "$2" -ge 50 ] && { [ "$1" = 52 ] || [ "$2" = 50 ]; }; }
# framed_left X: the bar's frame starts at X, 1, fitted to its frame.
framed_left() {
    local fx fy fw fh cw
    xprop -id "$BAR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '=' || return 1
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    read -r _ _ cw _ < <(client_geometry "$BAR")
    BAR_FRAME="$fx $fy $fw $fh, client $cw wide"
    [ "$fx $fy" = "$1 1" ] && fitted "$fw" "$cw"
}
# framed_right: the bar's frame ends one pixel from the right edge.
framed_right() {
    local fx fy fw fh cw
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    read -r _ _ cw _ < <(client_geometry "$BAR")
    BAR_FRAME="$fx $fy $fw $fh, client $cw wide"
    [ "$((fx + fw)) $fy" = "1023 1" ] && fitted "$fw" "$cw"
}
# reserves SIDE: the bar's reservation is its frame's column as the frame is
# now (a bar may still become a dock, without its frame).
reserves() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    if [ "$1" = left ]; then
        strut "$((fx + fw)) 0 0 0 $fy $((fy + fh - 1)) 0 0 0 0 0 0"
    else
        strut "0 $((1024 - fx)) 0 0 0 0 $fy $((fy + fh - 1)) 0 0 0 0"
    fi
}
# above WINDOW: the window manager keeps the window above the others.
above() { xprop -id "$1" _NET_WM_STATE 2> /dev/null | grep -q _NET_WM_STATE_ABOVE; }
# stacked_over A B: A is above B in the window manager's stacking order.
stacked_over() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -E 's/.*# //; s/,//g')
    local a b i=0 w
    for w in $order; do
        i=$((i + 1))
        [ $((w)) = $(($1)) ] && a=$i
        [ $((w)) = $(($2)) ] && b=$i
    done
    [ -n "${a:-}" ] && [ -n "${b:-}" ] && [ "$a" -gt "$b" ]
}

"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"

# 1. At the edge, with Keep on top, under the bar's own reservation.
wait_for 10 framed_left 1 || fail "$WM: the bar is not at the left edge: ${BAR_FRAME:-no frame}"
wait_for 10 reserves left || fail "$WM: no reservation of the bar's column: $STRUT (frame $BAR_FRAME)"
# A manager that moves the bar by its own reservation gets asked again.
wait_for 10 framed_left 1 || fail "$WM: the bar stays inward of its own reservation: $BAR_FRAME"
holds 2 framed_left 1 || fail "$WM: the bar moved inward by its own reservation: $BAR_FRAME"
wait_for 10 reserves left || fail "$WM: the reservation is not the bar's column: $STRUT (frame $BAR_FRAME)"
read -r reserved _ <<< "$STRUT"
TYPE=$(xprop -id "$BAR" _NET_WM_WINDOW_TYPE | sed -E 's/.*= //')
pass "$WM: the bar stays at the left edge under its own reservation ($BAR_FRAME, strut $STRUT, type $TYPE)"

# 2. Nothing of it is cut off by the frame.
wait_for 10 whole || fail "$WM: $STATE"
pass "$WM: every control lies inside the client: $STATE, $SLOTS slots"

# A maximised window of another program stops beside the bar.
xmessage -name probe -title probe "a maximised window" & PROBE_PID=$!
probe_window() { PROBE=$(xdotool search --pid "$PROBE_PID" --name '^probe$' 2> /dev/null | sed -n 1p); [ -n "$PROBE" ]; }
wait_for 10 probe_window || fail "no probe window"
wait_for 10 shown "$PROBE" || fail "the probe was not mapped"
wmctrl -i -r "$PROBE" -b add,maximized_vert,maximized_horz
# probe_from X: the maximised probe's client starts at X and reaches the right edge.
probe_from() {
    local x y w h
    read -r x y w h < <(client_geometry "$PROBE")
    PROBE_AT="$x $y $w $h"
    [ "$x" -ge "$1" ] && [ "$x" -le $(($1 + 12)) ] && [ $((x + w)) -ge 1012 ]
}
wait_for 10 probe_from "$reserved" || fail "$WM: the maximised window does not stop beside the bar: $PROBE_AT"
pass "$WM: a maximised window stops beside the bar ($PROBE_AT)"

# The Control panel, through its button.
open_control() {
    local button
    button=$(children | awk '$2 == 46 && $3 == 20 {print $1; exit}')
    [ -n "$button" ] || fail "no Control button"
    wmctrl -i -a "$BAR" 2> /dev/null || true
    xdotool mousemove --window "$button" 20 10 click 1
    wait_for 10 has_window 'Quorvell Control' || fail "$WM: no Control panel"
    CONTROL=$(window_named 'Quorvell Control')
    xdotool windowactivate --sync "$CONTROL" 2> /dev/null || true
    wait_for 10 focused "$CONTROL" || fail "$WM: the Control panel did not take the focus"
}
options() {
    open_control
    xdotool key --delay 150 "$@" Return
    wait_for 10 gone "$CONTROL" || fail "$WM: OK did not close the panel"
}

# 8. Keep on top from the settings file is let go when switched off.
above "$BAR" || fail "$WM: Keep on top from the settings did not keep the bar on top"
options alt+t
wait_for 10 sh -c "! xprop -id $BAR _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" \
    || fail "$WM: the bar stays on top with Keep on top off"
wmctrl -i -a "$PROBE"
wait_for 10 stacked_over "$PROBE" "$BAR" || fail "$WM: the maximised window does not come over the bar"
pass "$WM: Keep on top off lets the bar go: the maximised window comes over it"

# 7. The reservation ends.
wait_for 10 strut none || fail "$WM: Keep on top off kept the reservation: $STRUT"
wait_for 10 probe_from 0 || fail "$WM: the maximised window did not take the whole width again: $PROBE_AT"
pass "$WM: Keep on top off ended the reservation ($PROBE_AT)"
kill "$PROBE_PID"
wait_for 10 gone "$PROBE" || fail "the maximised window did not go"

# The right edge, with Keep on top again.
options alt+r alt+t
wait_for 10 framed_right || fail "$WM: the bar is not at the right edge: $BAR_FRAME"
wait_for 10 reserves right || fail "$WM: no reservation at the right: $STRUT (frame $BAR_FRAME)"
wait_for 10 framed_right || fail "$WM: the bar stays inward on the right: $BAR_FRAME"
holds 2 framed_right || fail "$WM: the bar moved inward on the right: $BAR_FRAME"
above "$BAR" || fail "$WM: Keep on top did not keep the bar on top"
wait_for 10 whole || fail "$WM on the right: $STATE"
pass "$WM: at the right edge with Keep on top ($BAR_FRAME, strut $STRUT), nothing cut off"
