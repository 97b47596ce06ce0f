#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a termination is no answer. SIGTERM, SIGINT or SIGHUP while one
# of the program's own boxes is open (the Parameters input box, a launch-error
# box, the Properties dialog, the Control panel, a file dialog of either)
# closes the box unanswered: no program starts, no item is stored, no option
# is applied; the close writes still happen and the program ends with 0.
# Usage: terminate.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
mkdir -p "$WORK/bin"
stub mark <<SH
echo "started \$*" > "$WORK/marked"
SH

# open_box BOX: opens BOX in the running program and waits until it is active.
open_box() {
    local title
    case $1 in
    parameters) # slot 0 asks for parameters
        xdotool mousemove --window "$BAR" 20 20 click 1
        title=Parameters ;;
    launch-error) # slot 1 names a program that does not exist
        xdotool mousemove --window "$BAR" 20 58 click 1
        title=Quorvell ;;
    properties | properties-browse) # slot 2, with a new name typed
        xdotool mousemove --window "$BAR" 20 97 click 3
        title=Properties ;;
    control | control-browse) # the other side chosen
        xdotool mousemove --window "$BAR" 25 660 click 1
        title='Quorvell Control' ;;
    esac
    wait_for 10 has_window "$title" || fail "$1: no window '$title'"
    BOX=$(window_named "$title")
    xdotool windowactivate --sync "$BOX" 2> /dev/null || true
    wait_for 10 focused "$BOX" || fail "$1: '$title' did not take the focus"
    case $1 in
    properties)
        xdotool type --delay 20 "Changed" ;;
    properties-browse) # Browse for the program, from the Command Line field
        xdotool type --delay 20 "Changed"
        xdotool key Tab
        xdotool mousemove --window "$BOX" 340 30 click 1
        title='Choose executable file' ;;
    control)
        xdotool key Down ;;
    control-browse)
        xdotool key Down
        xdotool mousemove --window "$BOX" 180 260 click 1
        title='Browse for Run or Edit' ;;
    esac
    wait_for 10 has_window "$title" || fail "$1: no window '$title'"
    BOX=$(window_named "$title")
}

cases=0
for box in parameters launch-error properties properties-browse control control-browse; do
    for signal in TERM INT HUP; do
        rm -f "$WORK/marked"
        cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
IconDir=$CONF
ProgClick0=$WORK/bin/mark,,0,$WORK/bin/,Mark,1
ProgClick1=$WORK/nowhere/prog,,0,,Broken,0
[QuorvHist]
CommandLine0=/bin/true
INI
        "$PROGRAM" & APP_PID=$!
        wait_for 15 find_bar || fail "$box/$signal: the bar did not show"
        wait_for 10 bar_at 1 || fail "$box/$signal: bar not at the left edge: ${BAR_FRAME:-no frame}"
        open_box "$box"

        kill -"$signal" "$APP_PID"
        wait_for 10 sh -c "! kill -0 $APP_PID" || { stuck "$APP_PID"; fail "$box/$signal: the program did not end"; }
        status=0
        wait "$APP_PID" || status=$?
        APP_PID=
        [ "$status" = 0 ] || fail "$box/$signal: exit status $status"
        ini=$(cat "$CONF/quorv.ini")
        grep -qx "IconDir=$CONF/" <<<"$ini" || fail "$box/$signal: no close writes: $ini"
        grep -qx "CommandLine0=/bin/true" <<<"$ini" || fail "$box/$signal: history not written: $ini"
        grep -qx "BarOnLeft=1" <<<"$ini" || fail "$box/$signal: an option was applied: $ini"
        grep -q '^ProgClick2=' <<<"$ini" && fail "$box/$signal: an item was stored: $ini"
        # A program started at the end would write its mark within a moment.
        holds 0.5 test ! -e "$WORK/marked" \
            || fail "$box/$signal: a program was started: $(cat "$WORK/marked")"
        cases=$((cases + 1))
    done
    pass "$box: SIGTERM, SIGINT and SIGHUP closed it unanswered, with the close writes"
done
pass "$cases terminations"
