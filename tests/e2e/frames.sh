#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: nothing of the real program's bar is clipped under a window
# manager's frame. For several screen heights and openbox title fonts (which
# set the frame's height) every control of the bar lies whole inside its
# client area, and the framed bar inside the screen: a frame taller than the
# bar's layout allows for grows the bar, and where the grown bar would leave
# the screen it has fewer slots. The controls are made native windows
# (QT_USE_NATIVE_WINDOWS) so that the X server knows their places.
# Usage: frames.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

# rc SIZE: an openbox configuration whose title font has SIZE points.
rc() {
    cat > "$WORK/rc.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name>
    <font place="ActiveWindow"><name>sans</name><size>$1</size></font>
    <font place="InactiveWindow"><name>sans</name><size>$1</size></font>
  </theme>
</openbox_config>
XML
    echo "$WORK/rc.xml"
}

# children: "id width height x y" of every window inside the bar, absolute.
children() {
    xwininfo -tree -id "$BAR" | awk '/^ +0x/ {
        n = split($(NF - 1), g, /[x+]/); split($NF, a, /[+]/)
        print $1, g[1], g[2], a[2], a[3] }'
}

# whole: the bar is framed at the top of the screen, its frame ends on the
# screen, and each of its shown controls lies inside its client area.
whole() {
    local fx fy fw fh cx cy cw ch id w h x y
    xprop -id "$BAR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '=' || return 1
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    STATE="frame ${fw}x$fh+$fx+$fy"
    [ "$fy" = 1 ] && [ $((fy + fh)) -le "$SCREEN_H" ] || return 1
    cx=$(xwininfo -id "$BAR" | awk '/Absolute upper-left X/ {print $4}')
    cy=$(xwininfo -id "$BAR" | awk '/Absolute upper-left Y/ {print $4}')
    cw=$(xwininfo -id "$BAR" | awk '/Width:/ {print $2}')
    ch=$(xwininfo -id "$BAR" | awk '/Height:/ {print $2}')
    STATE="$STATE, client ${cw}x$ch+$cx+$cy"
    SLOTS=0
    while read -r id w h x y; do
        if [ "$x" -lt "$cx" ] || [ "$y" -lt "$cy" ] || [ $((x + w)) -gt $((cx + cw)) ] \
            || [ $((y + h)) -gt $((cy + ch)) ]; then
            # A hidden window shows nothing.
            xwininfo -id "$id" 2> /dev/null | grep -q IsViewable || continue
            STATE="$STATE, a ${w}x$h control at $x,$y is cut off"
            return 1
        fi
        [ "$w $h" = "38 38" ] && SLOTS=$((SLOTS + 1))
    done < <(children)
    [ "$SLOTS" -gt 0 ]
}

new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
IconDir=$CONF/
INI
export QT_USE_NATIVE_WINDOWS=1
for screen in 1024x774 1680x1050 1024x768; do
    SCREEN_H=${screen#*x}
    for size in 8 14 20 26; do
        # A server of its own for each case: one that outlived its clients
        # could not always be reached again on a loaded machine.
        start_x "${screen%x*}" "$SCREEN_H" "$(rc "$size")"
        "$PROGRAM" & APP_PID=$!
        wait_for 15 find_bar || fail "$screen/$size: the bar did not show"
        wait_for 10 whole || fail "$screen, title font $size: ${STATE:-no frame}"
        # Still so once the bar has settled.
        holds 1 whole || fail "$screen, title font $size, later: $STATE"
        pass "$screen, title font $size: $STATE, $SLOTS slots, nothing cut off"
        wmctrl -i -c "$BAR"
        wait_for 10 sh -c "! kill -0 $APP_PID" || fail "the bar did not close"
        APP_PID=
        kill "$WM_PID"
        wait "$WM_PID" 2> /dev/null || true
        kill "$XVFB_PID"
        wait "$XVFB_PID" 2> /dev/null || true
    done
done
