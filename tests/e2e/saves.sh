#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: what killed saves leave, and files that another program
# changes, met by the real program under Xvfb. A settings file that a killed
# in-place write left half new gets its old contents back from the copy at
# start; the editor opening a file that has a copy says so before it shows;
# Save over a file changed on disk asks first, No keeps the other program's
# file and the text, Yes writes it and removes what a killed save left.
# Usage: saves.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$(realpath "$1")

start_x 1024 768
new_home
# Where in-place writes keep their copies when the file's folder is closed.
export XDG_STATE_HOME="$HOME/.local/state"
# The fixed name of a copy in the state folder: the file's name, the first 16
# hexadecimal digits of the SHA-256 of its full path, ".quorv-old".
state_copy() {
    local full hash
    full=$(realpath "$1")
    hash=$(printf '%s' "$full" | sha256sum | cut -c1-16)
    echo "$XDG_STATE_HOME/quorvell/${full##*/}.$hash.quorv-old"
}

# 1. The settings: the write was killed after it had put BarOnLeft=0 and cut
# the rest; the copy holds the settings as they were confirmed.
printf '[Quorvell]\nBarOnLeft=1\nIconDir=%s/\nShowHints=1\n' "$CONF" > "$WORK/old.ini"
printf '[Quorvell]\nBarOnLeft=0\nIconD' > "$CONF/quorv.ini"
COPY=$(state_copy "$CONF/quorv.ini")
mkdir -p "$(dirname "$COPY")"
cp "$WORK/old.ini" "$COPY"
# The lock file is there already: the folder is the settings' only.
touch "$CONF/.quorvell.lock"
chmod 555 "$CONF"

"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || { stuck "$APP_PID"; fail "the bar did not show"; }
wait_for 10 bar_at 1 || fail "the bar is not at the left, as the copy says: ${BAR_FRAME:-no frame}"
cmp -s "$CONF/quorv.ini" "$WORK/old.ini" || fail "quorv.ini was not put back: $(cat "$CONF/quorv.ini")"
[ ! -e "$COPY" ] || fail "the copy is still there after it was put back"
pass "a half-written quorv.ini got its old contents back at start"
chmod 755 "$CONF"

# box: a "Quorvell" message box is up and active; sets BOX.
box() {
    BOX=$(window_named Quorvell)
    [ -n "$BOX" ] && active "$BOX"
}

editor_shown() {
    EDITOR=$(window_named "Scrivlet/W - $1")
    [ -n "$EDITOR" ]
}

focus_editor() {
    xdotool windowactivate --sync "$EDITOR" 2> /dev/null || true
    wait_for 10 focused "$EDITOR" || fail "the editor did not become active"
}

# 2. A file with the copy of an interrupted save: the editor says so first.
printf 'new half\nold half\n' > "$WORK/notes.txt"
printf 'old whole\nold half\n' > "$WORK/notes.txt.quorv-old"
view_edit "$WORK/notes.txt"
wait_for 10 box || fail "no word of the copy when the file was opened"
xdotool key Return
wait_for 10 gone "$BOX" || fail "the notice did not close"
wait_for 10 editor_shown notes.txt || fail "no editor after the notice"
[ -e "$WORK/notes.txt.quorv-old" ] || fail "the copy was removed"
pass "opening a file with a copy said so, and the copy stays"
focus_editor
xdotool key alt+f x
wait_for 10 gone "$EDITOR" || fail "Exit did not close the editor"

# 3. Another program changes the file while it is open.
printf 'first\n' > "$WORK/shared.txt"
printf 'half a save' > "$WORK/shared.txt.quorv-new-Ab12Cd"
view_edit "$WORK/shared.txt"
wait_for 10 editor_shown shared.txt || fail "no editor for shared.txt"
focus_editor
xdotool type --delay 5 "mine "
printf 'theirs\n' > "$WORK/shared.txt"
xdotool key alt+f s
wait_for 10 box || fail "Save over a changed file did not ask"
xdotool key n
wait_for 10 gone "$BOX" || fail "No did not close the question"
holds 1 grep -qx theirs "$WORK/shared.txt" || fail "No wrote the file: $(cat "$WORK/shared.txt")"
has_window "Scrivlet/W - shared.txt" || fail "the editor went after No"
pass "Save over a file changed on disk asked, and No kept the other program's file"

focus_editor
xdotool key alt+f s
wait_for 10 box || fail "the second Save did not ask"
xdotool key y
wait_for 10 grep -qx "mine first" "$WORK/shared.txt" || fail "Yes did not write: $(cat "$WORK/shared.txt")"
[ ! -e "$WORK/shared.txt.quorv-new-Ab12Cd" ] || fail "what a killed save left is still there"
# Saved: Exit asks nothing.
focus_editor
xdotool key alt+f x
wait_for 10 gone "$EDITOR" || fail "Exit after the save did not close the editor"
pass "Yes wrote the file and removed what a killed save had left"

wmctrl -i -c "$BAR"
wait_for 10 sh -c "! kill -0 $APP_PID" || { stuck "$APP_PID"; fail "the bar did not close"; }
APP_PID=
