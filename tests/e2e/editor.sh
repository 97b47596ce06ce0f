#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the editor of the real program under Xvfb, driven by keys as a
# user would: a save keeps every character, an edit every other one, Open and
# Save As take a name typed without a dot as it stands when it exists, Escape
# keeps the window open, Ctrl+Del deletes only a selection, Tab in the Replace
# dialog reaches "Replace with", the find dialog leaves the found text visible,
# printing gives empty lines their rows, a paste from another client keeps the
# undo history, typed keys insert every character they carry and keys with
# Ctrl, Alt or Super bound to nothing insert none, and a new text takes Down
# from its start.
# Usage: editor.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$(realpath "$1")

start_x 1024 768
bar_home

# Printing to a file writes print.pdf into the program's directory.
cd "$WORK"
start_bar

# A window is focused when the focus stays a moment (lib.sh's focused).
FOCUS_CHECKS=3

# open_editor FILE: View/Edit of FILE from the Control panel; sets EDITOR.
open_editor() {
    view_edit "$1"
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

# 1b. An edit at the start of a text of every private-use character of the
# basic plane and every noncharacter leaves every other byte as it was.
edit_keeps_every_other_byte() {
    python3 -c '
import sys
nonchars = [c for c in range(0x110000) if 0xfdd0 <= c <= 0xfdef or c & 0xfffe == 0xfffe]
text = "".join(map(chr, range(0xe000, 0xf900))) + "\n" + "\n".join(map(chr, nonchars)) + "\n"
sys.stdout.buffer.write(text.encode("utf-8", "surrogatepass"))
' > "$WORK/private.txt"
    { printf 'new '; cat "$WORK/private.txt"; } > "$WORK/private.expected"
    open_editor "$WORK/private.txt"
    xdotool type --delay 5 "new "
    save "$WORK/private.txt"
    cmp "$WORK/private.txt" "$WORK/private.expected" || fail "the edit changed other bytes"
    pass "an edit kept every private-use character and noncharacter byte for byte"
    close_editor
}

# 1c. A noncharacter is one character to the keys: Right passes it, Shift+Right
# selects it whole for the clipboard, Backspace and Delete delete it whole.
noncharacter_is_one_character() {
    printf 'a\uFDD0b\U0010FFFFc\n' > "$WORK/nonchar.txt"
    open_editor "$WORK/nonchar.txt"
    xdotool key --delay 30 Right shift+Right ctrl+c
    wait_for 10 clipboard_holds $'\uFDD0' || fail "Shift+Right copied: $(xclip -selection clipboard -o | od -An -tx1)"
    xdotool key --delay 30 Right BackSpace Right Delete
    save "$WORK/nonchar.txt"
    [ "$(cat "$WORK/nonchar.txt")" = "abc" ] || fail "the keys left: $(od -An -tx1 "$WORK/nonchar.txt")"
    pass "Right, Shift+Right, Backspace and Delete took each noncharacter whole"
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

# question: the program's question is the active window; sets QUESTION.
question() {
    QUESTION=$(window_named Quorvell)
    [ -n "$QUESTION" ] && active "$QUESTION"
}

# clipboard_holds TEXT: another client (xclip) owns the clipboard with TEXT.
clipboard_holds() { [ "$(xclip -selection clipboard -o 2> /dev/null)" = "$1" ]; }

# 8. Undo after a paste from another client of a text with a private-use
# character undoes the paste only: the typing before it stays, and so does the
# modified flag, so Exit asks.
paste_keeps_undo_history() {
    printf 'text\n' > "$WORK/undo.txt"
    open_editor "$WORK/undo.txt"
    xdotool type --delay 5 "Z"
    local pasted=$'P\uE000Q'
    printf '%s' "$pasted" | xclip -selection clipboard -i
    wait_for 10 clipboard_holds "$pasted" || fail "xclip did not take the clipboard"
    xdotool key ctrl+v ctrl+z
    xdotool key alt+f x
    wait_for 10 question || fail "Exit did not ask about the unsaved text"
    xdotool key y
    wait_for 10 gone "$EDITOR" || fail "Yes did not close the editor"
    [ "$(cat "$WORK/undo.txt")" = "Ztext" ] || fail "the saved text is: $(od -c "$WORK/undo.txt")"
    # Once more, with the paste redone: the undo history held it.
    open_editor "$WORK/undo.txt"
    xdotool key End ctrl+v ctrl+z ctrl+y
    save "$WORK/undo.txt"
    [ "$(cat "$WORK/undo.txt")" = "Ztext$pasted" ] || fail "redo gave: $(od -c "$WORK/undo.txt")"
    pass "Ctrl+Z undid the paste only, Exit asked, and Ctrl+Y redid it"
    close_editor
}

# bind_keysyms KEYSYM...: binds each keysym to a key that has none. xdotool
# then types it with that key, as a keyboard would, instead of changing the
# keyboard map just before each key (which a program may read too late).
bind_keysyms() {
    local free sym
    mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
    for sym in "$@"; do
        [ ${#free[@]} -gt 0 ] || fail "no free key for $sym"
        xmodmap -e "keycode ${free[0]} = $sym"
        free=("${free[@]:1}")
    done
}

# 9. Typed keys insert what they carry: characters beyond the basic plane, a
# private-use character, format characters and a soft hyphen.
typed_keys_insert_every_character() {
    printf 'end\n' > "$WORK/typed.txt"
    local keysyms=(U1F600 U20000 U1D400 UF8FF U200C U200D U200E U00AD)
    local typed=$'\U0001F600\U00020000\U0001D400\uF8FF\u200C\u200D\u200E\u00AD'
    # Bound before the editor opens: the program has read the new map when
    # the keys come.
    bind_keysyms "${keysyms[@]}"
    open_editor "$WORK/typed.txt"
    xdotool key --delay 50 "${keysyms[@]}"
    save "$WORK/typed.txt"
    [ "$(cat "$WORK/typed.txt")" = "${typed}end" ] || fail "the typed keys gave: $(od -An -tx1 "$WORK/typed.txt")"
    pass "the typed keys inserted every character"
    close_editor
}

# 10. A key with Ctrl, Alt or Super that is bound to nothing types nothing.
command_keys_type_nothing() {
    printf 'text\n' > "$WORK/keys.txt"
    open_editor "$WORK/keys.txt"
    xdotool key --delay 30 ctrl+plus ctrl+equal ctrl+1 ctrl+2 ctrl+3 ctrl+4 ctrl+5 ctrl+6 ctrl+7 \
        ctrl+8 ctrl+9 ctrl+0 ctrl+comma ctrl+period ctrl+semicolon ctrl+apostrophe alt+x super+a
    xdotool type --delay 5 "ok"
    save "$WORK/keys.txt"
    [ "$(cat "$WORK/keys.txt")" = "oktext" ] || fail "the keys typed: $(cat "$WORK/keys.txt")"
    pass "keys with Ctrl, Alt or Super typed nothing"
    close_editor
}

# 11. The first Down in a text just opened goes from its start, not from the
# caret's column in the text before: after Open and after View/Edit.
first_down_from_the_start() {
    printf '0123456789\nabcdefghij\n' > "$WORK/wide.txt"
    printf 'first line\nsecond line here\n' > "$WORK/next.txt"
    open_editor "$WORK/wide.txt"
    xdotool key End
    xdotool key alt+f o
    wait_for 10 has_window Open || fail "no Open dialog"
    OPEN=$(window_named Open)
    wait_for 10 focused "$OPEN" || fail "the Open dialog did not become active"
    xdotool type --delay 5 "$WORK/next.txt"
    xdotool key Return
    wait_for 10 has_window "Scrivlet/W - next.txt" || fail "Open did not open next.txt"
    EDITOR=$(window_named "Scrivlet/W - next.txt")
    focus_editor
    xdotool key Down
    xdotool type --delay 5 "|"
    save "$WORK/next.txt"
    [ "$(sed -n 2p "$WORK/next.txt")" = "|second line here" ] || fail "Down after Open: $(cat "$WORK/next.txt")"
    xdotool key End
    close_editor
    open_editor "$WORK/wide.txt"
    xdotool key Down
    xdotool type --delay 5 "|"
    save "$WORK/wide.txt"
    [ "$(sed -n 2p "$WORK/wide.txt")" = "|abcdefghij" ] || fail "Down after View/Edit: $(cat "$WORK/wide.txt")"
    pass "the first Down went from the start, after Open and after View/Edit"
    close_editor
}

for check in ${CHECKS:-keeps_every_character edit_keeps_every_other_byte \
    noncharacter_is_one_character opens_name_as_typed \
    saves_as_name_as_typed escape_keeps_editor \
    ctrl_del_deletes_selection_only replace_tab_order find_dialog_leaves_match_visible \
    prints_empty_rows paste_keeps_undo_history typed_keys_insert_every_character \
    command_keys_type_nothing first_down_from_the_start}; do
    "$check"
done
