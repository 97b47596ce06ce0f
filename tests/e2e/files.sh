#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: hostile files in the settings directory of the real program
# under Xvfb. A FIFO named qicon0.ico is an icon file that is not valid: the
# start warns about it at once instead of waiting in open(2), and the bar
# shows and closes as usual.
# Usage: files.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
mkfifo "$CONF/qicon0.ico"
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
IconDir=$CONF/
ProgClick0=/bin/true,/bin/true,0,,Piped,0
INI

"$PROGRAM" & APP_PID=$!
wait_for 15 has_window Quorvell || { stuck "$APP_PID"; fail "no missing-icon warning: the start hangs"; }
BOX=$(window_named Quorvell)
xdotool windowactivate --sync "$BOX" 2> /dev/null || true
wait_for 10 active "$BOX" || fail "the warning did not become active"
xdotool key Return
wait_for 15 find_bar || fail "the bar did not show after the warning"
pass "a FIFO named qicon0.ico is warned about at once"

wmctrl -i -c "$BAR"
wait_for 10 sh -c "! kill -0 $APP_PID" || { stuck "$APP_PID"; fail "the bar did not close"; }
status=0; wait "$APP_PID" || status=$?
APP_PID=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
[ -p "$CONF/qicon0.ico" ] || fail "the FIFO was replaced"
pass "the bar closed, the FIFO left as it was"
