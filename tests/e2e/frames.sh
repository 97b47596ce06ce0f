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

bar_home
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
