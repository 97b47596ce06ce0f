#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: Enter in the Control panel and in the Properties dialog of the
# real program is OK at every opening, whatever button the mouse clicked at
# the opening before; in the Control panel it is Run from the first change of
# the Run box on.
# Usage: enter.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home
mkdir -p "$WORK/bin"
stub mark <<SH
echo "started \$*" > "$WORK/marked"
SH

start_bar

# activate TITLE: waits for the program's window TITLE and makes it active.
activate() {
    wait_for 10 has_window "$1" || fail "no window '$1'"
    WIN=$(window_named "$1")
    xdotool windowactivate --sync "$WIN" 2> /dev/null || true
    wait_for 10 focused "$WIN" || fail "'$1' did not take the focus"
}
# click_in WINDOW X Y: a mouse click at client coordinates X, Y.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
help_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        case $(xdotool getwindowname "$w" 2> /dev/null) in "Quorvell Help"*) echo "$w"; return 0 ;; esac
    done
    return 1
}
# close_help: closes the help window that a Help button opened.
close_help() {
    wait_for 10 help_window || fail "Help opened no help window"
    local help
    help=$(help_window)
    wmctrl -i -c "$help"
    wait_for 10 gone "$help" || fail "the help window did not close"
}

# The Control panel: a mouse click on a button at one opening, then at the
# next opening the other side and Enter, which must be OK: the bar moves.
SIDE=1 # the bar's left edge
control_button() { # control_button NAME X Y: the button at client X, Y
    xdotool mousemove --window "$BAR" 25 660 click 1
    activate 'Quorvell Control'
    local control=$WIN
    click_in "$control" "$2" "$3"
    case $1 in
    Cancel) ;;
    Help) close_help; activate 'Quorvell Control'; xdotool key Escape ;;
    View/Edit) activate 'Scrivlet/W - [Untitled]'; wmctrl -i -c "$WIN" ;;
    esac
    wait_for 10 gone "$control" || fail "the panel did not close after $1"

    xdotool mousemove --window "$BAR" 25 660 click 1
    activate 'Quorvell Control'
    control=$WIN
    if [ "$SIDE" = 1 ]; then xdotool key Down; SIDE=971; else xdotool key Up; SIDE=1; fi
    xdotool key Return
    wait_for 10 gone "$control" || fail "Enter after a click on $1 did not close the panel"
    has_window "Scrivlet/W - [Untitled]" && fail "Enter after a click on $1 opened the editor"
    wait_for 10 bar_at "$SIDE" || fail "Enter after a click on $1 was no OK: ${BAR_FRAME:-no frame}"
    pass "Control panel: Enter is OK at the opening after a click on $1"
}
control_button Cancel 320 61
control_button Help 320 93
control_button View/Edit 308 260

# From the first change of the Run box on Enter is Run, also after a click on
# Cancel.
xdotool mousemove --window "$BAR" 25 660 click 1
activate 'Quorvell Control'
click_in "$WIN" 100 227
xdotool type --delay 10 "$WORK/bin/mark run"
click_in "$WIN" 320 61
wait_for 10 gone "$WIN" || fail "Cancel did not close the panel"
xdotool mousemove --window "$BAR" 25 660 click 1
activate 'Quorvell Control'
xdotool key Return
wait_for 10 test -s "$WORK/marked" || fail "Enter did not run the Run box's command"
wait_for 10 gone "$WIN" || fail "Run did not close the panel"
pass "Control panel: Enter is Run after a change of the Run box and a click on Cancel"

# The Properties dialog: a click on a button, then at the next opening Enter
# stores the typed item.
props_button() { # props_button NAME X Y SLOT
    local y=$((39 * $4 + 20)) props
    xdotool mousemove --window "$BAR" 20 "$y" click 3
    activate Properties
    props=$WIN
    click_in "$props" "$2" "$3"
    case $1 in
    Help) close_help; activate Properties; xdotool key Escape ;;
    "Clear All") xdotool key Escape ;;
    "Change Icon") # no icon file: its message first
        activate Quorvell; xdotool key Return
        wait_for 10 gone "$WIN" || fail "the message box did not close"
        activate Properties; xdotool key Escape ;;
    esac
    wait_for 10 gone "$props" || fail "the dialog did not close after $1"

    xdotool mousemove --window "$BAR" 20 "$y" click 3
    activate Properties
    props=$WIN
    xdotool type --delay 20 "Slot$4"
    xdotool key Tab
    xdotool type --delay 20 "/bin/true"
    xdotool key Return
    wait_for 10 gone "$props" || fail "Enter after a click on $1 did not close the dialog"
    wait_for 10 grep -q "^ProgClick$4=/bin/true,.*,Slot$4,0\$" "$CONF/quorv.ini" \
        || fail "Enter after a click on $1 stored no item: $(grep "ProgClick$4" "$CONF/quorv.ini")"
    pass "Properties: Enter is OK at the opening after a click on $1"
}
props_button Cancel 256 256 0
props_button Help 168 256 1
props_button "Clear All" 68 256 2
props_button "Change Icon" 68 216 3

wmctrl -i -c "$BAR"
wait_for 10 sh -c "! kill -0 $APP_PID" || fail "the bar did not close"
APP_PID=
