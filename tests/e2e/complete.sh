#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the Run box completes. Typing the start of an installed
# application's name in the Control panel's Run box lists it; Down picks it,
# which puts its command line in the box, and Enter runs that command line.
# The history that the close writes stays as it was read.
# Usage: complete.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
mkdir -p "$WORK/bin" "$WORK/share/applications"
stub qvrecord <<SH
printf '%s\n' "\$@" > "$WORK/ran.tmp" && mv "$WORK/ran.tmp" "$WORK/ran"
SH
cat > "$WORK/share/applications/qvmark-recorder.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Qvmark Recorder
Exec=$WORK/bin/qvrecord --from-menu %U
DESKTOP
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
IconDir=$CONF/
[QuorvHist]
CommandLine0=/bin/true
INI
export PATH="$WORK/bin:$PATH"
export XDG_DATA_DIRS="$WORK/share:$XDG_DATA_DIRS"

# Framed and fitted to its frame: the Control button is where it is clicked.
start_bar
open_control

# The Run box in the panel's tab order, then the start of the name.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 30 "qvmark"
# The list is a window of the program's own beside the panel and the bar.
popup() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        [ "$w" = "$BAR" ] || [ "$w" = "$CONTROL" ] || { POPUP=$w; return 0; }
    done
    return 1
}
wait_for 10 popup || fail "typing qvmark showed no completion list"
pass "typing the start of an application's name listed it"
xdotool key Down Return
wait_for 10 test -s "$WORK/ran" || fail "Enter on the completion ran nothing"
[ "$(cat "$WORK/ran")" = "--from-menu" ] || fail "the completion ran with: $(cat "$WORK/ran")"
wait_for 10 gone "$CONTROL" || fail "the panel stayed open after Run"
pass "the chosen application's command line ran"

kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
ini=$(cat "$CONF/quorv.ini")
grep -qx "CommandLine0=/bin/true" <<<"$ini" || fail "history changed: $ini"
grep -q "qvrecord" <<<"$ini" && fail "the completion entered the history: $ini"
pass "the history written at the close is the one read"
