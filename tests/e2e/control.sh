#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the Control panel of the real program under Xvfb. The Control
# button opens "Quorvell Control"; the right side and OK move the bar to the
# right edge; keep on top reaches the X server; View/Edit opens the editor
# titled with the file's name; SIGTERM asks the editor first; closing writes
# the options and the history.
# Usage: control.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
printf 'first line\nsecond line\n' > "$WORK/notes.txt"
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
KeepOnTop=0
ShowHints=1
IconDir=$CONF/
[QuorvHist]
CommandLine0=$WORK/notes.txt
CommandLine1=
CommandLine2=/bin/true
INI

start_bar

open_control
pass "the Control button opened Quorvell Control"
# The right side and keep on top by their mnemonics, then OK.
xdotool key --delay 150 alt+r alt+t Return
wait_for 10 gone "$CONTROL" || fail "OK did not close the panel"
wait_for 10 bar_at 971 || fail "bar not moved to the right edge: ${BAR_FRAME:-no frame}"
pass "right side and OK moved the bar to the right edge"
above() { xprop -id "$BAR" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
wait_for 10 above || fail "keep on top not on the X server"
pass "keep on top reached the X server"

open_control
# The Run box: pick the file and View/Edit it. The Run box and its buttons
# have no mnemonic and, being Qt widgets, no X window of their own: they are
# reached in the panel's tab order.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 10 "$WORK/notes.txt"
editor="Scrivlet/W - notes.txt"
xdotool key --delay 50 Tab Tab Tab Return
wait_for 10 has_window "$editor" || fail "no editor window titled '$editor'"
pass "View/Edit opened '$editor'"
EDITOR=$(window_named "$editor")

# SIGTERM with unsaved text: the editor asks first; Cancel keeps the program
# with its bar and the text, No then ends it with the close writes.
xdotool windowactivate --sync "$EDITOR" 2> /dev/null || true
wait_for 10 focused "$EDITOR" || fail "the editor did not take the focus"
xdotool type --delay 10 "more"
question() {
    QUESTION=$(window_named Quorvell)
    [ -n "$QUESTION" ] && active "$QUESTION"
}
kill -TERM "$APP_PID"
wait_for 10 question || fail "no question about the unsaved text"
xdotool key Escape
wait_for 10 gone "$QUESTION" || fail "Cancel did not close the question"
holds 1 kill -0 "$APP_PID" || fail "the program ended although the question was cancelled"
has_bar || fail "the bar went although the question was cancelled"
has_window "$editor" || fail "the editor went although the question was cancelled"
pass "SIGTERM asked about the unsaved text, and Cancel kept the bar and the editor"
kill -TERM "$APP_PID"
wait_for 10 question || fail "no question at the second SIGTERM"
xdotool key n
ended 10 || fail "the program did not end after No"
grep -qx "first line" "$WORK/notes.txt" || fail "the file changed although No was answered"
grep -q "more" "$WORK/notes.txt" && fail "the file was saved although No was answered"
ini=$(cat "$CONF/quorv.ini")
grep -qx "BarOnLeft=0" <<<"$ini" || fail "BarOnLeft not written: $ini"
grep -qx "KeepOnTop=1" <<<"$ini" || fail "KeepOnTop not written"
grep -qx "CommandLine0=$WORK/notes.txt" <<<"$ini" || fail "history 0"
grep -qx "CommandLine1=/bin/true" <<<"$ini" || fail "history 1 (closed up)"
pass "closing wrote the options and the history"
