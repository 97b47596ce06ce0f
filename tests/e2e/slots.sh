#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: pressing the slots of the real program under Xvfb. A left click
# starts the slot's command (seen by the file it writes); a right click opens
# the Properties dialog, where a typed name and a bare program name on PATH,
# confirmed with Enter, store the item with its icon.
# Usage: slots.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home "ProgClick0=$WORK/bin/mark hello there,,0,$WORK/,Mark,0"
mkdir -p "$WORK/bin"
stub mark <<SH
echo "\$@" > "$WORK/marked"
SH
stub mytool <<SH
exit 0
SH
export PATH="$WORK/bin:$PATH"

start_bar

# Left click on slot 0 (panel at 6,0, 38 x 38).
xdotool mousemove --window "$BAR" 20 20 click 1
wait_for 10 test -s "$WORK/marked" || fail "the left click started nothing"
[ "$(cat "$WORK/marked")" = "hello there" ] || fail "wrong arguments: $(cat "$WORK/marked")"
pass "a left click started the slot's command"

# Right click on slot 1 (top 39).
xdotool mousemove --window "$BAR" 20 58 click 3
wait_for 10 has_window Properties || fail "no Properties dialog"
PROPS=$(window_named Properties)
pass "a right click opened the Properties dialog"
xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
xdotool type --delay 20 "My Tool"
# The fields have no mnemonic and, being Qt widgets, no X window of their own:
# they are reached in the dialog's tab order (Name, Command Line, Working
# Directory, Icon File).
xdotool key Tab
xdotool type --delay 20 "mytool"
xdotool key Return
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 grep -q '^ProgClick1=' "$CONF/quorv.ini" || fail "the item was not stored"
grep -qx "ProgClick1=mytool,mytool,0,,My Tool,0" "$CONF/quorv.ini" \
    || fail "stored item: $(grep ProgClick1 "$CONF/quorv.ini")"
[ -s "$CONF/qicon1.ico" ] || fail "no icon file qicon1.ico"
pass "Enter stored the item with its icon"

# Real message boxes: the visible windows titled "Quorvell".
boxes() { window_named Quorvell; }
no_box() { [ -z "$(boxes)" ]; }
edit_slot() {  # edit_slot Y: right click the slot at Y, wait for the active dialog
    xdotool mousemove --window "$BAR" 20 "$1" click 3
    wait_for 10 has_window Properties || fail "no Properties dialog"
    PROPS=$(window_named Properties)
    xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
    wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
}

# A failed icon check on leaving the Icon File field: one box, and afterwards
# the focus is back in that field without the check running again.
printf 'not an icon\n' > "$WORK/notes.txt"
edit_slot 97
xdotool type --delay 20 "Checked"
xdotool key Tab
xdotool type --delay 20 "mytool"
xdotool key --delay 100 Tab Tab
xdotool type --delay 20 "$WORK/notes.txt"
xdotool key Tab
wait_for 10 has_window Quorvell || fail "no message box after leaving the Icon File field"
xdotool key Return
wait_for 10 no_box || fail "the message box did not close"
holds 1 no_box || fail "the check ran again after the box"
xdotool type --delay 20 "X"  # lands in the Icon File field
xdotool key Return           # OK does no check when the icon file is set
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 grep -q '^ProgClick2=' "$CONF/quorv.ini" || fail "the item was not stored"
grep -q "^ProgClick2=mytool,$WORK/notes.txtX,0,,Checked,0\$" "$CONF/quorv.ini" \
    || fail "stored item: $(grep ProgClick2 "$CONF/quorv.ini")"
pass "a failed icon check showed one box and gave the focus back to the Icon File field"

# A failed OK keeps the dialog open once; Enter then closes it.
edit_slot 136
xdotool type --delay 20 "Doc"
xdotool key Tab
xdotool type --delay 20 "$WORK/notes.txt"
xdotool key Return
wait_for 10 has_window Quorvell || fail "no message box after a failed OK"
xdotool key Return
wait_for 10 no_box || fail "the message box did not close"
holds 1 shown "$PROPS" || fail "the failed OK closed the dialog"
xdotool key Return
wait_for 10 gone "$PROPS" || fail "the second Enter did not close the dialog"
wait_for 10 grep -q '^ProgClick3=' "$CONF/quorv.ini" || fail "the item was not stored"
pass "a failed OK kept the dialog open once, then Enter closed it"

# A comma would not read back: OK refuses it with a message, the dialog stays
# open, and Cancel then stores nothing.
edit_slot 175
xdotool type --delay 20 "A, B"
xdotool key Tab
xdotool type --delay 20 "mytool"
xdotool key Return
wait_for 10 has_window Quorvell || fail "no message box for a comma in the name"
xdotool key Return
wait_for 10 no_box || fail "the message box did not close"
holds 1 shown "$PROPS" || fail "a comma in the name closed the dialog"
xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Escape did not close the dialog"
grep -q '^ProgClick4=' "$CONF/quorv.ini" && fail "an item with a comma was stored"
pass "a comma in the name was refused and nothing was stored"

wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
