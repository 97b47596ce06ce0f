#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the slots, the scroll buttons and Control for the keyboard alone
# and for a screen reader. Tab reaches them; Enter starts a slot's program,
# Up and Down move between slots, Shift+F10 and the menu key open Properties.
# Through AT-SPI each slot is a button named after its item with the actions
# Press and ShowMenu, and the scroll buttons press.
# Usage: keyboard.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
ATSPI="$(dirname "$0")/tools/atspi.py"

start_x 1024 768
new_home
stub mark <<SH
echo "\$1" >> "$WORK/marked"
SH
export PATH="$WORK/bin:$PATH"
{
    echo "[Quorvell]"
    echo "IconDir=$CONF/"
    for n in $(seq 0 40); do echo "ProgClick$n=mark $n,,0,,Item $n,0"; done
} > "$CONF/quorv.ini"

accessibility_bus

start_bar
xdotool windowactivate --sync "$BAR" 2> /dev/null || true
wait_for 10 focused "$BAR" || fail "the bar did not take the focus"

marked() { [ "$(tail -n 1 "$WORK/marked" 2> /dev/null)" = "$1" ]; }
# Control holds the focus first; Tab goes on to the first slot, Down to the
# next one, Enter starts it.
xdotool key --delay 80 Tab Down Down Return
[ -z "${KEYBOARD_SCREENSHOT:-}" ] || { sleep 0.5; import -window root "$KEYBOARD_SCREENSHOT"; }
wait_for 10 marked 2 || fail "Tab, Down, Down, Enter did not start item 2: $(cat "$WORK/marked" 2> /dev/null)"
xdotool key --delay 80 Up space
wait_for 10 marked 1 || fail "Up, Space did not start item 1"
pass "Tab reaches the slots; Up and Down move between them; Enter and Space start them"

xdotool key shift+F10
wait_for 10 has_window Properties || fail "Shift+F10 did not open Properties"
PROPS=$(window_named Properties)
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Escape did not close Properties"
wait_for 10 focused "$BAR" || xdotool windowactivate --sync "$BAR" 2> /dev/null || true
xdotool key Menu
wait_for 10 has_window Properties || fail "the menu key did not open Properties"
PROPS=$(window_named Properties)
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Escape did not close Properties"
pass "Shift+F10 and the menu key open the slot's Properties"

# What a screen reader sees.
listed() { /usr/bin/python3 "$ATSPI" "$APP_PID" list > "$WORK/tree" 2> "$WORK/tree.err"; }
has_button() { listed && grep -qP "^push button\t$1\t$2" "$WORK/tree"; }
wait_for 20 has_button 'Item 0' 'Press,ShowMenu' \
    || fail "slot 0 is no button 'Item 0' with Press and ShowMenu: $(cat "$WORK/tree" "$WORK/tree.err")"
has_button 'Scroll up' 'Press' || fail "no 'Scroll up' button with Press: $(cat "$WORK/tree")"
has_button 'Control' 'Press' || fail "no 'Control' button with Press: $(cat "$WORK/tree")"
pass "slots, scroll buttons and Control are named buttons with a Press action"

/usr/bin/python3 "$ATSPI" "$APP_PID" do 'Item 3' Press || fail "Press on Item 3 was refused"
wait_for 10 marked 3 || fail "Press on the slot did not start item 3"
# Slots 0 to N-1 show items 0 to N-1; one scroll brings item N in.
shown_slots=$(grep -cP '^push button\tItem ' "$WORK/tree")
/usr/bin/python3 "$ATSPI" "$APP_PID" do 'Scroll up' Press || fail "Press on Scroll up was refused"
wait_for 10 has_button "Item $shown_slots" 'Press' \
    || fail "Scroll up did not bring item $shown_slots in: $(cat "$WORK/tree")"
pass "Press through AT-SPI starts a slot's program and scrolls"

/usr/bin/python3 "$ATSPI" "$APP_PID" do 'Item 2' ShowMenu || fail "ShowMenu on Item 2 was refused"
wait_for 10 has_window Properties || fail "ShowMenu did not open Properties"
PROPS=$(window_named Properties)
xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Escape did not close Properties"
pass "ShowMenu through AT-SPI opens Properties"

kill -TERM "$APP_PID"
ended 10 || fail "the bar did not end on SIGTERM"
