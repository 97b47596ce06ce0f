#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the windows that the bar opens are made on their first use.
# A close without any of them opened writes quorv.ini byte for byte as a
# program that made them all at start wrote it (tests/fixtures/history: each
# NAME.ini a start file and NAME.closed.ini what that program left after its
# close; @CONF@ stands for the settings folder). The splash shows at start,
# centred, and goes. The first opening of the Control panel, of the
# Properties dialog and of the editor shows what a later one shows: the same
# place (the Control panel and Properties where the bar puts them in the work
# area), the same controls at the same places, the same focus, the same
# pixels (but for a blinking caret).
# Usage: firstuse.sh PROGRAM XPROBE
#   QUORV_RECORD_HISTORY=1 firstuse.sh PROGRAM XPROBE   writes the NAME.closed.ini
#   files from PROGRAM's closes instead of comparing (how they were made).
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2
FIXTURES="$(cd "$(dirname "$0")/../fixtures/history" && pwd)"

start_x 1024 768
new_home
export XDG_DATA_DIRS="$WORK/share" XDG_CONFIG_DIRS="$WORK/xdg" XDG_CACHE_HOME="$WORK/cache"
export XDG_RUNTIME_DIR="$WORK/run" XDG_CURRENT_DESKTOP=
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
trap 'kill ${WATCH_PID:-} 2> /dev/null || true; cleanup' EXIT

# started: the start is over: no window of the program is a splash.
started() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q _NET_WM_WINDOW_TYPE_SPLASH && return 1
    done
    return 0
}
# placed: the bar stands at the left or the right edge.
placed() { bar_at 1 || bar_at 971; }
start_bar() {
    "$PROGRAM" & APP_PID=$!
    wait_for 15 find_bar || fail "the bar did not show"
    wait_for 10 placed || fail "the bar was not placed: ${BAR_FRAME:-no frame}"
    wait_for 15 started || fail "the splash stayed"
}
with_conf() { CONF="$CONF" perl -pe 's/\@CONF\@/$ENV{CONF}/g' "$1"; }
as_fixture() { CONF="$CONF" perl -pe 's/\Q$ENV{CONF}\E/\@CONF\@/g' "$1"; }

# The closes: the splash is watched on the first start.
"$XPROBE" maps > "$WORK/maps" & WATCH_PID=$!
wait_for 10 grep -qx ready "$WORK/maps" || fail "no map watch"
for start in "$FIXTURES"/*.ini; do
    name=$(basename "$start" .ini)
    [ "${name%.closed}" = "$name" ] || continue
    with_conf "$start" > "$CONF/quorv.ini"
    with_conf "$start" > "$WORK/start.ini"
    start_bar
    kill -TERM "$APP_PID"
    ended 10 || fail "$name: the program did not end"
    if [ -n "${QUORV_RECORD_HISTORY:-}" ]; then
        as_fixture "$CONF/quorv.ini" > "$FIXTURES/$name.closed.ini"
        continue
    fi
    with_conf "$FIXTURES/$name.closed.ini" > "$WORK/expected.ini"
    cmp "$CONF/quorv.ini" "$WORK/expected.ini" \
        || { diff -u "$WORK/expected.ini" "$CONF/quorv.ini" >&2 || true; fail "$name: the close wrote other bytes"; }
    cmp -s "$WORK/start.ini" "$WORK/expected.ini" && what="left the file as it was" || what="wrote the same bytes"
    pass "$name: the close $what"
done
[ -z "${QUORV_RECORD_HISTORY:-}" ] || { echo "recorded"; exit 0; }

# The splash: a splash window of 316 x 176 centred on the screen, mapped
# after the bar and gone while the bar stays.
kill "$WATCH_PID" 2> /dev/null || true
wait "$WATCH_PID" 2> /dev/null || true
WATCH_PID=
splash=$(awk '$1 == "map" && $3 == "splash" { print $2; exit }' "$WORK/maps")
[ -n "$splash" ] || { cat "$WORK/maps" >&2; fail "no splash was mapped"; }
grep -q "^map $splash splash 316x176+354+296\$" "$WORK/maps" \
    || fail "the splash was not 316 x 176 in the screen's middle: $(grep "$splash" "$WORK/maps")"
grep -q "^gone $splash\$" "$WORK/maps" || fail "the splash did not go"
pass "the splash showed in the middle of the screen and went"

# The first openings, on controls that are X windows of their own.
export QT_USE_NATIVE_WINDOWS=1
printf 'first line\nsecond line\n' > "$WORK/notes.txt"
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
IconDir=$CONF/
ProgClick0=xterm,,0,,Terminal,0
[QuorvHist]
CommandLine0=$WORK/notes.txt
CommandLine1=/bin/true
INI
start_bar

# _NET_WORKAREA's x and y on the first desktop.
read -r AREA_X AREA_Y < <(xprop -root _NET_WORKAREA | sed -E 's/.*= //; s/,//g' | awk '{ print $1, $2 }')
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '='; }

# record WINDOW FILE: the window's frame, its controls (each one's place and
# size in it), the control with the focus, and a picture of it.
record() {
    local w=$1 focus
    wait_for 10 framed "$w" || fail "$2: not framed"
    focus=$(xdotool getwindowfocus 2> /dev/null)
    {
        echo "frame $(frame_geometry "$w")"
        xwininfo -tree -id "$w" | awk '/^ +0x/ { print $1, $(NF - 1) }' | sed -E "s/^$(printf '0x%x' "$focus") /focus /; s/^0x[0-9a-f]+ //"
    } > "$WORK/$2.txt"
    grep -q '^focus ' "$WORK/$2.txt" || echo "focus $(xdotool getwindowname "$focus" 2> /dev/null)" >> "$WORK/$2.txt"
    import -window "$w" "$WORK/$2.png"
    [ -z "${SHOTS_DIR:-}" ] || cp "$WORK/$2.txt" "$WORK/$2.png" "$SHOTS_DIR/"
}
# same_as FIRST LATER WHAT: the two openings match; pixels may differ only in
# a column at most 3 pixels wide (a caret that blinks).
same_as() {
    diff -u "$WORK/$2.txt" "$WORK/$1.txt" >&2 || fail "$3: the first opening differs from a later one"
    local changed box
    changed=$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true)
    if [ "$changed" != 0 ]; then
        box=$(convert "$WORK/$1.png" "$WORK/$2.png" -compose difference -composite -threshold 0 \
            -trim -format '%w' info:)
        [ "$box" -le 3 ] || fail "$3: the first opening looks other than a later one ($changed pixels, $box wide)"
    fi
}
# at FILE X Y: the window's frame stands at X, Y of the work area.
at() {
    grep -q "^frame $((AREA_X + $2)) $((AREA_Y + $3)) " "$WORK/$1.txt" \
        || fail "$1: $(grep '^frame' "$WORK/$1.txt"), not at $2, $3 of the work area ($AREA_X, $AREA_Y)"
}
# ready TITLE: sets WIN to the window titled TITLE once it shows with the focus.
ready() {
    wait_for 10 has_window "$1" || fail "no window '$1'"
    WIN=$(window_named "$1")
    xdotool windowactivate --sync "$WIN" 2> /dev/null || true
    wait_for 10 focused "$WIN" || fail "'$1' did not take the focus"
    # The focus within it settles with its activation.
    sleep 0.3
}

open_control() {
    # The Control button: left 2, width 46, at top 651 on a 768-pixel screen.
    xdotool mousemove --window "$BAR" 25 660 click 1
    ready 'Quorvell Control'
}
for opening in first later; do
    open_control
    record "$WIN" "control-$opening"
    xdotool key Escape
    wait_for 10 gone "$WIN" || fail "Esc did not close the Control panel"
done
same_as control-first control-later "the Control panel"
at control-first 60 138
pass "the Control panel's first opening is a later one's, at 60, 138 of the work area"

for opening in first later; do
    xdotool mousemove --window "$BAR" 20 20 click 3
    ready Properties
    record "$WIN" "props-$opening"
    xdotool key Escape
    wait_for 10 gone "$WIN" || fail "Esc did not close the Properties dialog"
done
same_as props-first props-later "the Properties dialog"
at props-first 60 100
grep -q "^focus " "$WORK/props-first.txt" || fail "the Properties dialog: no control has the focus"
pass "the Properties dialog's first opening is a later one's, at 60, 100 of the work area"

for opening in first later; do
    open_control
    # The Run box and View/Edit, in the panel's tab order.
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
    xdotool type --delay 10 "$WORK/notes.txt"
    xdotool key --delay 50 Tab Tab Tab Return
    ready "Scrivlet/W - notes.txt"
    record "$WIN" "editor-$opening"
    wmctrl -i -c "$WIN"
    wait_for 10 gone "$WIN" || fail "the editor did not close"
done
same_as editor-first editor-later "the editor"
pass "the editor's first opening is a later one's: $(grep '^frame' "$WORK/editor-first.txt")"

kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
