#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the editor of the real program under Xvfb, driven by keys as a
# user would: a save keeps every character, Open and Save As take a name typed
# without a dot as it stands when it exists, Escape keeps the window open,
# Ctrl+Del deletes only a selection, Tab in the Replace dialog reaches "Replace
# with", the find dialog leaves the found text visible, and printing gives
# empty lines their rows.
# Usage: editor.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$(realpath "$1")

start_x 1024 768
new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
IconDir=$CONF/
INI

# Printing to a file writes print.pdf into the program's directory.
cd "$WORK"
"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"
wait_for 10 bar_at 1 || fail "bar not at the left edge: ${BAR_FRAME:-no frame}"

# focused WINDOW: the window manager made WINDOW active and the program has
# taken the input focus there (it takes it itself, after the manager asked),
# so typed keys reach it.
# The focus must stay a moment: on a loaded machine the manager's activation
# can come before the program has taken the focus to its field.
focused() {
    local i
    for i in 1 2 3; do
        active "$1" && [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ] || return 1
        sleep 0.1
    done
}

# open_editor FILE: View/Edit of FILE from the Control panel; sets EDITOR.
open_editor() {
    xdotool mousemove --window "$BAR" 25 660 click 1
    wait_for 10 has_window 'Quorvell Control' || fail "no Control panel"
    local control
    control=$(window_named 'Quorvell Control')
    xdotool windowactivate --sync "$control" 2> /dev/null || true
    wait_for 10 focused "$control" || fail "the Control panel did not become active"
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
    xdotool type --delay 5 "$1"
    xdotool key --delay 50 Tab Tab Tab Return
    local title="Scrivlet/W - ${1##*/}"
    wait_for 10 has_window "$title" || fail "no editor window titled '$title'"
    EDITOR=$(window_named "$title")
    focus_editor
}

focus_editor() {
    xdotool windowactivate --sync "$EDITOR" 2> /dev/null || true
    wait_for 10 focused "$EDITOR" || fail "the editor did not become active"
}

# close_editor: Exit, for a text without unsaved changes.
close_editor() {
    focus_editor
    xdotool key alt+f x
    wait_for 10 gone "$EDITOR" || fail "Exit did not close the editor"
}

# menu_open: a drop-down menu of the program is on the screen.
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q MENU && return 0
    done
    return 1
}

menu_closed() { ! menu_open; }

inode() { stat -c %i "$1"; }
# save FILE: File > Save, waiting until FILE was written anew.
save() {
    local before
    before=$(inode "$1")
    xdotool key alt+f s
    wait_for 10 sh -c "[ \"\$(stat -c %i '$1')\" != '$before' ]" || fail "Save did not write $1"
}

# 1. A save without an edit writes back every byte: the marks that the text
# control takes as its own (U+2029, U+FDD0, U+FDD1) at the start, middle and
# end of a line and of the file, next to a line separator and a no-break space.
keeps_every_character() {
    marks=$'\u2029\uFDD0\uFDD1'
    printf '%s\n' "${marks}start" "mid${marks}dle" "end${marks}" $'line\u2028sep\u00A0nbsp' \
        "${marks}" "last${marks}" > "$WORK/marks.txt"
    printf 'x%s' "$marks" >> "$WORK/marks.txt"
    cp "$WORK/marks.txt" "$WORK/marks.orig"
    open_editor "$WORK/marks.txt"
    save "$WORK/marks.txt"
    # A file without a final line end gets one.
    printf '\n' >> "$WORK/marks.orig"
    cmp "$WORK/marks.txt" "$WORK/marks.orig" || fail "the save changed the file: $(od -c "$WORK/marks.txt" | head)"
    pass "a save kept U+2029, U+FDD0 and U+FDD1 byte for byte"
    close_editor
}

# 2. File > Open takes a name typed without a dot as it stands.
opens_name_as_typed() {
    printf 'readme text\n' > "$WORK/README"
    printf 'not this\n' > "$WORK/README.txt"
    printf 'first\n' > "$WORK/first.txt"
    open_editor "$WORK/first.txt"
    xdotool key alt+f o
    wait_for 10 has_window Open || fail "no Open dialog"
    OPEN=$(window_named Open)
    wait_for 10 focused "$OPEN" || fail "the Open dialog did not become active"
    xdotool type --delay 5 "$WORK/README"
    xdotool key Return
    wait_for 10 has_window "Scrivlet/W - README" || fail "Open did not open README: $(windows 2>&1)"
    EDITOR=$(window_named "Scrivlet/W - README")
    focus_editor
    xdotool key --delay 50 End
    xdotool type --delay 5 " more"
    save "$WORK/README"
    [ "$(cat "$WORK/README")" = "readme text more" ] || fail "README holds: $(cat "$WORK/README")"
    [ "$(cat "$WORK/README.txt")" = "not this" ] || fail "README.txt changed"
    pass "Open opened README as typed"
    close_editor
}

# save_as NAME: File > Save As with NAME typed into its dialog; sets SAVE_AS to
# the dialog.
save_as() {
    focus_editor
    xdotool key alt+f a
    wait_for 10 has_window 'Save As' || fail "no Save As dialog"
    SAVE_AS=$(window_named 'Save As')
    wait_for 10 focused "$SAVE_AS" || fail "the Save As dialog did not become active"
    xdotool type --delay 5 "$1"
    xdotool key Return
}

# replace_question: the question whether to replace a file, over the Save As
# dialog, is active.
replace_question() {
    local w
    w=$(xdotool getactivewindow 2> /dev/null) || return 1
    [ "$w" != "$SAVE_AS" ] && [ "$(xdotool getwindowname "$w")" = 'Save As' ]
}

# 2b. File > Save As writes a typed name that exists as it stands (after the
# question whether to replace it); .txt goes only to a new name without a dot.
saves_as_name_as_typed() {
    printf 'old text\n' > "$WORK/NOTES"
    rm -f "$WORK/NOTES.txt" "$WORK/fresh" "$WORK/fresh.txt"
    printf 'new text\n' > "$WORK/saveas.txt"
    open_editor "$WORK/saveas.txt"
    save_as "$WORK/NOTES"
    wait_for 10 replace_question || fail "Save As did not ask before replacing NOTES"
    xdotool key alt+y
    wait_for 10 has_window "Scrivlet/W - NOTES" || fail "Save As did not save NOTES: $(windows 2>&1)"
    [ "$(cat "$WORK/NOTES")" = "new text" ] || fail "NOTES holds: $(cat "$WORK/NOTES")"
    [ ! -e "$WORK/NOTES.txt" ] || fail "Save As wrote NOTES.txt"
    EDITOR=$(window_named "Scrivlet/W - NOTES")
    save_as "$WORK/fresh"
    wait_for 10 has_window "Scrivlet/W - fresh.txt" || fail "Save As did not save fresh.txt: $(windows 2>&1)"
    [ "$(cat "$WORK/fresh.txt")" = "new text" ] || fail "fresh.txt holds: $(cat "$WORK/fresh.txt")"
    [ ! -e "$WORK/fresh" ] || fail "Save As wrote fresh without .txt"
    EDITOR=$(window_named "Scrivlet/W - fresh.txt")
    pass "Save As wrote NOTES as typed and fresh as fresh.txt"
    close_editor
}

# 3. Escape in the text leaves the editor open; typing goes on into it.
escape_keeps_editor() {
    printf 'text\n' > "$WORK/escape.txt"
    open_editor "$WORK/escape.txt"
    xdotool key Escape
    xdotool type --delay 5 "kept"
    save "$WORK/escape.txt"
    [ "$(cat "$WORK/escape.txt")" = "kepttext" ] || fail "the text typed after Escape was not saved"
    has_window "Scrivlet/W - escape.txt" || fail "Escape closed the editor"
    pass "Escape did not close the editor"
    close_editor
}

# print_text: File > Print, confirmed; Qt's print dialog prints to a PDF file
# in the home directory.
PDF="$HOME/print.pdf"
print_text() {
    rm -f "$PDF"
    focus_editor
    xdotool key alt+f p
    wait_for 10 has_window Print || fail "no Print dialog"
    local dialog
    dialog=$(window_named Print)
    wait_for 10 focused "$dialog" || fail "the Print dialog did not become active"
    xdotool key Return
    wait_for 10 gone "$dialog" || fail "Print did not close the Print dialog"
    wait_for 20 pdfinfo "$PDF" || fail "nothing printed to $PDF"
}
pages() { pdfinfo "$PDF" | awk '/^Pages:/ {print $2}'; }

# 4. Printing: every line takes its row, empty or not.
prints_empty_rows() {
    seq 1 300 | sed 's/^/line /' > "$WORK/numbers.txt"
    open_editor "$WORK/numbers.txt"
    print_text
    rows=$(pdftotext -f 1 -l 1 "$PDF" - | grep -c '^line')
    [ "$rows" -gt 10 ] || fail "a page holds $rows rows"
    close_editor
    # "p1", empty lines to the end of the second page, then "end": page 3.
    { echo p1; for ((i = 1; i < 2 * rows; i++)); do echo; done; echo end; } > "$WORK/empty.txt"
    open_editor "$WORK/empty.txt"
    print_text
    [ "$(pages)" = 3 ] || fail "$((2 * rows + 1)) rows at $rows a page printed on $(pages) pages"
    [ "$(pdftotext -f 3 -l 3 "$PDF" - | tr -d '\f\n')" = end ] || fail "page 3 does not hold end"
    pass "empty lines took their rows: end printed on page 3"
    close_editor
}

# 5. Ctrl+Del deletes the selection only, also after the Edit menu was shown
# with nothing selected (which disables Delete): never the next word.
ctrl_del_deletes_selection_only() {
    printf 'one two\n' > "$WORK/words.txt"
    open_editor "$WORK/words.txt"
    xdotool key alt+e
    wait_for 10 menu_open || fail "the Edit menu did not open"
    xdotool key --delay 100 Escape Escape
    wait_for 10 menu_closed || fail "the Edit menu did not close"
    xdotool key ctrl+Delete
    save "$WORK/words.txt"
    [ "$(cat "$WORK/words.txt")" = "one two" ] || fail "Ctrl+Del with nothing selected left: $(cat "$WORK/words.txt")"
    xdotool key shift+End ctrl+Delete
    save "$WORK/words.txt"
    [ "$(cat "$WORK/words.txt")" = "" ] || fail "Ctrl+Del did not delete the selection: $(cat "$WORK/words.txt")"
    pass "Ctrl+Del deleted only a selection"
    close_editor
}

# 6. In the Replace dialog, Tab goes from "Find what" to "Replace with".
replace_tab_order() {
    printf 'one two one\n' > "$WORK/replace.txt"
    open_editor "$WORK/replace.txt"
    xdotool key alt+s r
    wait_for 10 has_window Replace || fail "no Replace dialog"
    REPLACE=$(window_named Replace)
    wait_for 10 focused "$REPLACE" || fail "the Replace dialog did not become active"
    xdotool type --delay 5 "one"
    xdotool key Tab
    xdotool type --delay 5 "1"
    xdotool key alt+a
    xdotool key Escape
    wait_for 10 gone "$REPLACE" || fail "Cancel did not close the Replace dialog"
    focus_editor
    save "$WORK/replace.txt"
    [ "$(cat "$WORK/replace.txt")" = "1 two 1" ] || fail "Replace All gave: $(cat "$WORK/replace.txt")"
    pass "Tab led from Find what to Replace with"
    close_editor
}

# selection_shown: the selection's colour covers at least 200 pixels of the
# editor's area on the screen.
selection_shown() {
    local info x y w h n
    info=$(xwininfo -id "$EDITOR")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    n=$(import -window root -crop "${w}x${h}+${x}+${y}" +repage png:- \
        | convert png:- -fill black +opaque "$HIGHLIGHT" -fill white -opaque "$HIGHLIGHT" \
            -format "%[fx:round(mean*w*h)]" info:)
    [ "$n" -ge 200 ]
}
HIGHLIGHT="#308CC6" # the selection of Qt's default style

# 7. The find dialog leaves the text it found visible, also when a later match
# lies where the dialog stands.
find_dialog_leaves_match_visible() {
    for i in $(seq 1 30); do
        case $i in 3 | 7) echo "line $i target" ;; *) echo "line $i" ;; esac
    done > "$WORK/lines.txt"
    open_editor "$WORK/lines.txt"
    # Both lie where a dialog centred over the editor stands; the second also
    # where it stands after it moved off the first.
    xdotool key alt+s f
    wait_for 10 has_window Find || fail "no Find dialog"
    FIND=$(window_named Find)
    wait_for 10 focused "$FIND" || fail "the Find dialog did not become active"
    xdotool type --delay 5 "target"
    xdotool key Return
    wait_for 10 selection_shown || fail "the Find dialog covers the match on line 3"
    xdotool key Return
    wait_for 10 selection_shown || fail "the Find dialog covers the match on line 7"
    pass "the Find dialog left both matches visible"
    xdotool key Escape
    wait_for 10 gone "$FIND" || fail "Cancel did not close the Find dialog"
    close_editor
}

for check in ${CHECKS:-keeps_every_character opens_name_as_typed saves_as_name_as_typed \
    escape_keeps_editor \
    ctrl_del_deletes_selection_only replace_tab_order find_dialog_leaves_match_visible \
    prints_empty_rows}; do
    "$check"
done
