#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: typing into the Control panel's Run box with real keys. The box
# takes at most 80 typed characters; every key typed arrives while the
# completion list opens and closes, also at 15 ms a key; a click on Run or
# View/Edit while the list is open acts.
# Usage: runbox.sh PROGRAM [ROUNDS]
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
ROUNDS=${2:-12}

start_x 1024 768
new_home
bare_xdg
mkdir -p "$WORK/bin" "$WORK/share/applications"
# The recorder: its arguments, one a line.
stub qvark <<SH
printf '%s\n' "\$@" > "$WORK/ran.tmp" && mv "$WORK/ran.tmp" "$WORK/ran"
SH
printf 'a note\n' > "$WORK/qvnotes.txt"
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
IconDir=$CONF/
[QuorvHist]
CommandLine0=$WORK/qvnotes.txt
INI
export PATH="$WORK/bin:/usr/bin:/bin"

start_bar

# open_run_box: the Control panel open and active, the focus in the Run box,
# its text selected (the box keeps the last command between openings).
open_run_box() {
    open_control
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab ctrl+a
}
# ran ARGS: the recorder ran with these arguments (one a line).
ran() { [ -e "$WORK/ran" ] && [ "$(cat "$WORK/ran")" = "$1" ]; }
popup() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        [ "$w" = "$BAR" ] || [ "$w" = "$CONTROL" ] || return 0
    done
    return 1
}

# The limit: a path, a blank and 100 letters, then ten keys back. Only the
# first 80 characters were taken, so 70 remain for Run.
letters=$(printf 'abcdefghij%.0s' 1 2 3 4 5 6 7 8 9 10)
command="$WORK/bin/qvark "
open_run_box
xdotool type --delay 5 "$command$letters"
xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace Return
kept=$((70 - ${#command}))
wait_for 10 test -e "$WORK/ran" || fail "Run ran nothing"
ran "${letters:0:kept}" || fail "the box took more than 80 typed characters: ran with $(cat "$WORK/ran")"
wait_for 10 gone "$CONTROL" || fail "the panel stayed open after Run"
pass "the Run box took 80 typed characters of $((${#command} + 100))"

# The race: a program on PATH opens the completion list, the blank closes
# it; every key after it must arrive too.
lost=0
for round in $(seq "$ROUNDS"); do
    rm -f "$WORK/ran"
    open_run_box
    xdotool type --delay 15 "qvark abcdefghij"
    xdotool key Return
    wait_for 10 test -e "$WORK/ran" || fail "round $round: Enter ran nothing"
    ran abcdefghij || { lost=$((lost + 1)); echo "round $round: ran with '$(cat "$WORK/ran")'" >&2; }
    wait_for 10 gone "$CONTROL" || fail "round $round: the panel stayed open after Run"
done
[ "$lost" -eq 0 ] || fail "keys were lost in $lost of $ROUNDS rounds"
pass "typed at 15 ms a key, every key arrived in $ROUNDS rounds"

# A click on Run with the list open runs the box's text.
rm -f "$WORK/ran"
open_run_box
xdotool type --delay 30 "qvark"
wait_for 10 popup || fail "typing qvark showed no completion list"
# Run: left 8, top 248, 89 x 25.
xdotool mousemove --window "$CONTROL" 52 260 click 1
wait_for 10 test -e "$WORK/ran" || fail "a click on Run with the list open ran nothing"
wait_for 10 gone "$CONTROL" || fail "the panel stayed open after Run"
pass "a click on Run with the completion list open ran the command"

# A click on View/Edit with the list open opens the editor. The history
# entry is the one completion of its path.
open_run_box
xdotool type --delay 30 "$WORK/qvnotes.txt"
wait_for 10 popup || fail "typing a history entry showed no completion list"
# View/Edit: left 264, top 248, 89 x 25.
xdotool mousemove --window "$CONTROL" 308 260 click 1
wait_for 10 has_window "Scrivlet/W - qvnotes.txt" \
    || fail "a click on View/Edit with the list open opened no editor"
pass "a click on View/Edit with the completion list open opened the editor"

kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
