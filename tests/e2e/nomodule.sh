#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a program whose editor module is missing or damaged starts and
# runs as ever; View/Edit then shows one error box that names the module's
# fault instead of an editor, a second View/Edit says the same again, and
# the close ends the program with status 0.
# Usage: nomodule.sh PROGRAM
. "$(dirname "$0")/lib.sh"
BUILT=$(realpath "$1")
ATSPI="$(dirname "$0")/tools/atspi.py"

start_x 1024 768
accessibility_bus

# A copy of the program beside a module folder of the test's own.
# QUORV_TEST_MODULE: the built module, found by the program relative to its folder.
MODULE=$(realpath "${QUORV_TEST_MODULE:?the built editor module}")
[ -f "$MODULE" ] || fail "no editor module at $MODULE"
ROOT=$(realpath "$(dirname "$BUILT")/..")
RELATIVE=${MODULE#"$ROOT"/}
[ "$RELATIVE" != "$MODULE" ] || fail "the module $MODULE is not below $ROOT"
mkdir -p "$WORK/tree/bin"
cp "$BUILT" "$WORK/tree/bin/quorvell"
PROGRAM=$WORK/tree/bin/quorvell
PLACED=$WORK/tree/$RELATIVE

listed() { /usr/bin/python3 "$ATSPI" "$APP_PID" list > "$WORK/tree.txt" 2> /dev/null; }
says() { listed && grep -qF "$1" "$WORK/tree.txt"; }

# refused WHAT: View/Edit shows the error box naming the module's fault
# (answered with Enter), no editor opens and the panel stays.
refused() {
    view_edit "$WORK/notes.txt"
    wait_for 15 has_window Quorvell || fail "$1: no error box"
    local box
    box=$(window_named Quorvell)
    wait_for 15 says "The editor cannot be loaded: " || fail "$1: the box does not say the editor cannot be loaded"
    grep -F "The editor cannot be loaded: " "$WORK/tree.txt" | grep -qF "$PLACED" \
        || fail "$1: the box does not name the module: $(grep -F 'cannot be loaded' "$WORK/tree.txt")"
    xdotool windowactivate --sync "$box" 2> /dev/null || true
    wait_for 10 focused "$box" || fail "$1: the box did not take the focus"
    xdotool key Return
    wait_for 10 gone "$box" || fail "$1: the box stayed"
    has_window "Scrivlet/W - notes.txt" && fail "$1: an editor opened"
    # As after any View/Edit, the panel has closed.
    wait_for 10 gone "$CONTROL" || fail "$1: the Control panel stayed"
}

printf 'some text\n' > "$WORK/notes.txt"
for kind in missing damaged; do
    bar_home
    rm -rf "$WORK/tree/lib"
    if [ "$kind" = damaged ]; then
        mkdir -p "$(dirname "$PLACED")"
        head -c 4096 /dev/urandom > "$PLACED"
    fi
    start_bar
    refused "$kind"
    refused "$kind, again"
    wmctrl -i -c "$BAR"
    ended 15 || fail "$kind: the bar did not close"
    pass "$kind module: View/Edit says so, and the bar goes on"
done

# The same copy with the real module in place opens the editor.
bar_home
mkdir -p "$(dirname "$PLACED")"
cp "$MODULE" "$PLACED"
start_bar
view_edit "$WORK/notes.txt"
wait_for 15 has_window "Scrivlet/W - notes.txt" || fail "with the module in place: no editor"
pass "the module in place: View/Edit opens the editor"
