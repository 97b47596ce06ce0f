#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program under Xvfb and a window manager, with a prepared
# settings file: the bar's place on the X server, its close through the window
# manager's close protocol, and SIGTERM, each writing the settings back.
# Usage: bar.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
for n in 0 1 2; do convert -size 32x32 "xc:$(echo red green blue | cut -d' ' -f$((n + 1)))" "ico:$CONF/qicon$n.ico"; done
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
; written by hand
BarOnLeft=0
IconDir=$CONF
ProgClick0=/bin/true,/bin/true,0,,True,0
ProgClick1=/bin/false,/bin/false,0,,False,0
ProgClick2=/bin/sh,/bin/sh,0,,Shell,0
[QuorvHist]
CommandLine0=/bin/true
CommandLine2=xterm -e top
[Other]
Keep=this
INI

"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"
wait_for 5 xprop -id "$BAR" _NET_FRAME_EXTENTS || fail "no frame extents"
placed() {
    local l r t b
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    read -r l r t b < <(xprop -id "$BAR" _NET_FRAME_EXTENTS | sed -E 's/.*= //; s/,//g')
    expected_h=$((734 + (t + b > 26 ? t + b - 26 : 0)))
    [ "$fx $fy $fw $fh" = "971 1 52 $expected_h" ]
}
# The bar fits itself to its frame once the window manager has framed it.
wait_for 10 placed || fail "bar frame at $fx,$fy ${fw}x$fh, expected 971,1 52x$expected_h"
pass "bar at the right edge: frame $fx,$fy ${fw}x$fh"

# Close through the window manager's close protocol.
wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
ini=$(cat "$CONF/quorv.ini")
grep -qx "IconDir=$CONF/" <<<"$ini" || fail "IconDir not completed: $ini"
grep -qx "BarOnLeft=0" <<<"$ini" || fail "BarOnLeft not written back"
grep -qx "KeepOnTop=0" <<<"$ini" || fail "KeepOnTop not written"
grep -qx "CommandLine0=/bin/true" <<<"$ini" || fail "history entry 0"
grep -qx "CommandLine1=xterm -e top" <<<"$ini" || fail "history entry 1"
grep -qx "CommandLine2=xterm -e top" <<<"$ini" || fail "CommandLine2 must stay as it was"
grep -qx "; written by hand" <<<"$ini" || fail "comment lost"
grep -qx "Keep=this" <<<"$ini" || fail "unknown section lost"
pass "close through the window manager wrote the options and the history"

# SIGTERM closes the bar the same way.
sed -i '/^CommandLine/d; /^IconDir/d; /^BarOnLeft/d; /^KeepOnTop/d; /^ShowHints/d' "$CONF/quorv.ini"
sed -i 's|^\[QuorvHist\]$|[QuorvHist]\nCommandLine5=/usr/bin/env|' "$CONF/quorv.ini"
"$PROGRAM" & APP_PID=$!
wait_for 15 has_bar || fail "the bar did not show again"
kill -TERM "$APP_PID"
ended 10 || { stuck "$APP_PID"; fail "SIGTERM did not end the program"; }
ini=$(cat "$CONF/quorv.ini")
grep -qx "CommandLine0=/usr/bin/env" <<<"$ini" || fail "SIGTERM did not write the history: $ini"
grep -qx "IconDir=$CONF/" <<<"$ini" || fail "SIGTERM did not write the options"
pass "SIGTERM wrote the history and the changed options"
