#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the kinds and places of the program's windows under a window
# manager. The bar is a panel: on every desktop with its reserved column, left
# out of task lists and pagers, named "Quorvell" where a list shows it, its
# caption empty. The editor opened from the Control panel stands in the work
# area beside the bar. Help asked for in a modal window opens above it and
# takes keys while that window stays modal.
# Usage: windows.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
bare_xdg
printf 'first line\nsecond line\n' > "$WORK/notes.txt"
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
KeepOnTop=1
IconDir=$CONF/
[QuorvHist]
CommandLine0=$WORK/notes.txt
INI

start_bar

states() { xprop -id "$BAR" _NET_WM_STATE 2> /dev/null; }
panel_states() { states | grep -q _NET_WM_STATE_SKIP_TASKBAR && states | grep -q _NET_WM_STATE_SKIP_PAGER; }
wait_for 10 panel_states || fail "the bar is in task lists or pagers: $(states)"
pass "the bar is left out of task lists and pagers"
on_every_desktop() { xprop -id "$BAR" _NET_WM_DESKTOP | grep -q '= 4294967295$'; }
wait_for 10 on_every_desktop || fail "the bar is on one desktop: $(xprop -id "$BAR" _NET_WM_DESKTOP)"
xprop -id "$BAR" WM_CLASS | grep -qF '"quorvell", "Quorvell"' || fail "class: $(xprop -id "$BAR" WM_CLASS)"
xprop -id "$BAR" _NET_WM_ICON_NAME | grep -qF '= "Quorvell"' \
    || fail "listed as: $(xprop -id "$BAR" _NET_WM_ICON_NAME)"
xprop -id "$BAR" _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = ' || fail "caption: $(xprop -id "$BAR" _NET_WM_NAME)"
pass "the bar is on every desktop, listed as Quorvell, with an empty caption"

# The second desktop: the bar is shown there and its column reserved.
wmctrl -s 1
on_second() { xprop -root _NET_CURRENT_DESKTOP | grep -q '= 1$'; }
wait_for 10 on_second || fail "the window manager did not switch desktops"
wait_for 10 shown "$BAR" || fail "no bar on the second desktop"
# _NET_WORKAREA: x, y, width, height for each desktop.
second_area_x() { xprop -root _NET_WORKAREA | sed -E 's/.*= //; s/,//g' | awk '{ print $5 }'; }
reserved() { [ "$(second_area_x)" = 53 ]; }
wait_for 10 reserved || fail "the second desktop's work area starts at $(second_area_x), not 53"
pass "on the second desktop the bar is shown and its column reserved"
wmctrl -s 0
wait_for 10 sh -c "xprop -root _NET_CURRENT_DESKTOP | grep -q '= 0$'" || fail "no way back to desktop 0"
# stacked_above A B: window A stands above window B (the window manager's
# stacking list runs from the bottom up).
stacked_above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -E 's/.*# //; s/,//g')
    awk -v a="$(printf '0x%x' "$1")" -v b="$(printf '0x%x' "$2")" \
        '{ for (i = 1; i <= NF; i++) { if ($i == a) ia = i; if ($i == b) ib = i } }
         END { exit !(ia && ib && ia > ib) }' <<<"$order"
}
# shoot NAME: a picture of the screen into SHOTS_DIR, when one is given.
shoot() { [ -z "${SHOTS_DIR:-}" ] || import -window root "$SHOTS_DIR/$1"; }

# Help from the modal Control panel: above it, and it takes keys (Esc closes
# it) while the panel stays open and modal.
open_control
# Help: left 280, top 80, 81 x 27.
xdotool mousemove --window "$CONTROL" 320 93 click 1
help_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        case "$(xdotool getwindowname "$w" 2> /dev/null)" in
        "Quorvell Help"*) HELP=$w && return 0 ;;
        esac
    done
    return 1
}
wait_for 10 help_window || fail "Help opened no help window"
wait_for 10 stacked_above "$HELP" "$CONTROL" || fail "the help window opened below the Control panel"
wait_for 10 focused "$HELP" || fail "the help window did not take the focus"
pass "help asked for in the Control panel opened above it"
xdotool key Escape
wait_for 10 gone "$HELP" || fail "the help window took no keys"
shown "$CONTROL" || fail "the Control panel went with the help window"
pass "the help window took keys while the Control panel stayed modal"

# View/Edit: the editor stands in the work area, clear of the bar (whose
# frame ends at 53).
xdotool windowactivate --sync "$CONTROL" 2> /dev/null || true
wait_for 10 focused "$CONTROL" || fail "the Control panel did not take the focus back"
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 10 "$WORK/notes.txt"
xdotool key --delay 50 Tab Tab Tab Return
wait_for 10 has_window "Scrivlet/W - notes.txt" || fail "View/Edit opened no editor"
EDITOR=$(window_named "Scrivlet/W - notes.txt")
framed() { xprop -id "$EDITOR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '='; }
wait_for 10 framed || fail "the editor was not framed"
beside_bar() {
    read -r ex ey ew eh < <(frame_geometry "$EDITOR")
    [ "$ex" -ge 53 ] && [ "$ey" -ge 0 ] && [ $((ex + ew)) -le 1024 ] && [ $((ey + eh)) -le 768 ]
}
wait_for 10 beside_bar || fail "the editor's frame $(frame_geometry "$EDITOR") is not beside the bar"
pass "the editor opened from the Control panel stands beside the bar: $(frame_geometry "$EDITOR")"
wait_for 10 focused "$EDITOR" || true
shoot editor-from-control.png

kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
