#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: real drags of files from another program onto a slot of the
# real program under Xvfb.
# - A desktop entry (dragged with a second file: a warning says that only the
#   first is taken) opens the Properties dialog filled in from the entry (its
#   name in the user's language, Exec without field codes, Path, the theme
#   icon), Enter stores the item with its icon, and a left click starts it.
# - A document whose name and folder hold blanks is stored quoted, and a
#   click opens that document.
# - A Terminal=true entry is stored to run in the user's terminal, and a
#   click runs it there.
# - A file whose name holds a line break is refused at OK.
# - A name that is not UTF-8 is refused at the drop, saying why.
# DROP_SCREENSHOT=FILE saves the filled-in dialog.
# Usage: drop.sh PROGRAM DRAGSOURCE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
DRAGSOURCE=$2

start_x 1024 768
bar_home
mkdir -p "$WORK/bin" "$WORK/apps" "$WORK/run"
stub mark <<SH
echo "\$(pwd) \$@" > "$WORK/marked"
SH
# opener records the files it is asked to open; x-terminal-emulator records
# how it is asked to run a program. Both come first on PATH, so that what is
# installed does not answer.
stub opener <<SH
printf '%s\\n' "\$@" > "$WORK/opened"
SH
stub x-terminal-emulator <<SH
printf '%s\\n' "\$@" > "$WORK/terminal"
SH
export PATH="$WORK/bin:$PATH"
# Only the test's own applications and associations, with the system's MIME
# database to know file types.
mkdir -p "$WORK/share" "$WORK/etc" "$XDG_DATA_HOME/applications"
ln -s /usr/share/mime "$WORK/share/mime"
export XDG_DATA_DIRS="$WORK/share" XDG_CONFIG_DIRS="$WORK/etc" XDG_CACHE_HOME="$WORK/cache"
export XDG_CURRENT_DESKTOP=
cat > "$XDG_DATA_HOME/applications/quorv-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Opener
Exec=opener %f
MimeType=text/plain;
DESKTOP
printf '[Default Applications]\ntext/plain=quorv-opener.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
# An icon theme of the user's with the entry's icon.
mkdir -p "$HOME/.icons/hicolor/32x32/apps"
printf '[Icon Theme]\nName=hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n' \
    > "$HOME/.icons/hicolor/index.theme"
convert -size 32x32 xc:'#e0b020' -fill '#2050c0' -draw 'rectangle 6,6 25,25' \
    "$HOME/.icons/hicolor/32x32/apps/quorv-writer.png"
ENTRY="$WORK/apps/writer.desktop"
cat > "$ENTRY" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Writer
Name[de]=Schreiber
Exec=mark --new %U --title %c %k
Path=$WORK/run
Icon=quorv-writer
DESKTOP

# A Terminal=true entry, and files whose names hold blanks, a line break, and
# a byte that is not UTF-8.
TERMINAL_ENTRY="$WORK/apps/vim.desktop"
cat > "$TERMINAL_ENTRY" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Vim
Exec=vim %F
Terminal=true
DESKTOP
mkdir -p "$WORK/my docs"
BLANKS="$WORK/my docs/a b.txt"
echo notes > "$BLANKS"
NEWLINE="$WORK/new
line.txt"
echo notes > "$NEWLINE"
NOT_UTF8=$(printf '%s/caf\351.txt' "$WORK")
echo notes > "$NOT_UTF8"

LC_MESSAGES=de_DE.UTF-8 "$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"
wait_for 10 bar_at 1 || fail "the bar was not placed: ${BAR_FRAME:-no frame}"

SOURCE_PID=
trap '[ -n "$SOURCE_PID" ] && kill $SOURCE_PID 2> /dev/null; cleanup' EXIT
source_window() { xdotool search --onlyvisible --pid "$SOURCE_PID" 2> /dev/null | sed -n 1p; }
# drag_to_slot ITEM...: a real drag of the files or file URLs onto slot 1.
# The source of the drag before goes now: the drop's data comes from it
# after its drag has ended.
drag_to_slot() {
    if [ -n "$SOURCE_PID" ]; then
        kill "$SOURCE_PID" 2> /dev/null || true
        wait "$SOURCE_PID" 2> /dev/null || true
    fi
    "$DRAGSOURCE" "$@" > "$WORK/source.log" 2>&1 & SOURCE_PID=$!
    wait_for 15 sh -c "xdotool search --onlyvisible --pid $SOURCE_PID" || fail "the drag source did not show"
    local source bx by step
    source=$(source_window)
    xdotool windowmove --sync "$source" 500 300 2> /dev/null || true
    # Press in the source, carry the pointer onto slot 1 (top 39) in steps,
    # as a hand does, and let go there.
    xdotool mousemove --sync --window "$source" 60 60
    xdotool mousedown 1
    read -r bx by < <(xdotool getwindowgeometry "$BAR" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((560 + (bx + 20 - 560) * step / 8)) $((360 + (by + 58 - 360) * step / 8))
        sleep 0.05
    done
    xdotool mousemove --window "$BAR" 20 58
    sleep 0.2
    xdotool mouseup 1
    wait_for 10 grep -q '^dropped' "$WORK/source.log" || fail "the drag did not end: $(cat "$WORK/source.log")"
    grep -qx 'dropped [12]' "$WORK/source.log" || fail "the slot did not take the drop: $(cat "$WORK/source.log")"
}
# take_box WHAT: a message box titled Quorvell shows (its text is the unit
# tests' matter), and OK closes it.
take_box() {
    wait_for 10 has_window Quorvell || fail "no message box: $1"
    local box
    box=$(window_named Quorvell)
    xdotool windowactivate --sync "$box" 2> /dev/null || true
    wait_for 10 focused "$box" || fail "the message box did not take the focus"
    xdotool key Return
    wait_for 10 gone "$box" || fail "OK did not close the message box"
}
# props_window: PROPS := the Properties dialog, once it has the focus.
props_window() {
    wait_for 10 has_window Properties || fail "the drop opened no Properties dialog"
    PROPS=$(window_named Properties)
    xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
    wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
}
# stored N: ITEM := the value of ProgClickN, once written anew (other than
# ITEM was).
stored() {
    local value
    value=$(sed -n "s/^ProgClick$1=//p" "$CONF/quorv.ini")
    [ -n "$value" ] && [ "$value" != "${ITEM:-}" ] && ITEM=$value
}

# Several files at once: the first is taken, and a warning says so.
drag_to_slot "$ENTRY" "$WORK/bin/mark"
take_box "the warning that only the first file is taken"
pass "two dropped files: a warning, then the first is taken"
props_window
pass "the dropped desktop entry opened the Properties dialog"
if [ -n "${DROP_SCREENSHOT:-}" ]; then
    sleep 0.5
    read -r px py pw ph < <(frame_geometry "$PROPS")
    import -window root -crop "${pw}x${ph}+${px}+${py}" +repage "$DROP_SCREENSHOT"
fi
xdotool key Return
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 stored 1 || fail "the item was not stored"
[ "$ITEM" = "mark --new --title,$ENTRY,0,$WORK/run,Schreiber,0" ] || fail "stored item: $ITEM"
[ -s "$CONF/qicon1.ico" ] || fail "no icon file qicon1.ico"
pass "Enter stored the filled-in item with its icon"
xdotool mousemove --window "$BAR" 20 58 click 1
wait_for 10 test -s "$WORK/marked" || fail "the left click started nothing"
[ "$(cat "$WORK/marked")" = "$WORK/run --new --title" ] || fail "started: $(cat "$WORK/marked")"
pass "a left click starts the dropped entry's command in its Path"

# A document with blanks in its folder and its name: stored quoted, opened.
drag_to_slot "$BLANKS"
props_window
xdotool key Return
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 stored 1 || fail "the item was not stored"
[ "$ITEM" = "\"$BLANKS\",$XDG_DATA_HOME/applications/quorv-opener.desktop,0,$WORK/my docs/,a b.txt,0" ] \
    || fail "stored item: $ITEM"
xdotool mousemove --window "$BAR" 20 58 click 1
wait_for 10 test -s "$WORK/opened" || fail "the left click opened nothing"
[ "$(cat "$WORK/opened")" = "$BLANKS" ] || fail "opened: $(cat "$WORK/opened")"
pass "a document whose name holds blanks is stored quoted and opens: $ITEM"

# A Terminal=true entry runs in the user's terminal.
drag_to_slot "$TERMINAL_ENTRY"
props_window
xdotool key Return
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 stored 1 || fail "the item was not stored"
[ "${ITEM%%,*}" = "x-terminal-emulator -e vim" ] || fail "stored item: $ITEM"
xdotool mousemove --window "$BAR" 20 58 click 1
wait_for 10 test -s "$WORK/terminal" || fail "the left click started no terminal"
[ "$(cat "$WORK/terminal" | tr '\n' ' ')" = "-e vim " ] || fail "terminal asked: $(cat "$WORK/terminal")"
pass "a Terminal=true entry is stored as '${ITEM%%,*}' and runs in the terminal"

# A line break in the name is refused at OK, as a comma is; Cancel then
# leaves the stored item.
BEFORE=$(grep '^ProgClick1=' "$CONF/quorv.ini")
drag_to_slot "$NEWLINE"
props_window
xdotool key Return
take_box "the refusal of the line break"
props_window
xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Esc did not close the dialog"
[ "$(grep '^ProgClick1=' "$CONF/quorv.ini")" = "$BEFORE" ] || fail "the item changed: $(grep '^ProgClick1=' "$CONF/quorv.ini")"
! grep -qvE '^\[|=' "$CONF/quorv.ini" || fail "quorv.ini holds a broken line: $(cat "$CONF/quorv.ini")"
pass "a name with a line break is refused at OK, and quorv.ini stays whole"

# A name that is not UTF-8 (as a file manager sends it) is refused at once,
# saying why; no dialog opens.
drag_to_slot "file://$WORK/caf%E9.txt"
take_box "the refusal of a name that is not UTF-8"
holds 1 sh -c "! xdotool search --onlyvisible --name '^Properties\$'" || fail "a Properties dialog opened"
pass "a name that is not UTF-8 is refused at the drop, and no dialog opens"

wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
