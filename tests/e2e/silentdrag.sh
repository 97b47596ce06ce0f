#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a drag source that offers files but never answers a request for
# their data cannot freeze the real program. While the drag moves over a slot
# the bar answers each move at once from the offered formats alone, without
# asking for the data; at the drop it asks once, gives up within its time
# limit (1.5 s), refuses the drop and opens nothing. Prints the answer times.
# Usage: silentdrag.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2
MOVES=${MOVES:-20}

start_x 1024 768
bar_home

start_bar

# Slot 1 (panel at 6,39, 38 x 38) in root coordinates.
bx=$(xwininfo -id "$BAR" | awk '/Absolute upper-left X/ {print $4}')
by=$(xwininfo -id "$BAR" | awk '/Absolute upper-left Y/ {print $4}')
timeout 60 "$XPROBE" silent-drag "$BAR" $((bx + 25)) $((by + 58)) "$MOVES" > "$WORK/drag.log" 2>&1 \
    || fail "the drag did not end: $(cat "$WORK/drag.log")"
cat "$WORK/drag.log"
longest=$(awk '/^longest move/ {print $3}' "$WORK/drag.log")
[ "$(grep -c '^move .* accepted$' "$WORK/drag.log")" = "$MOVES" ] \
    || fail "a move over the slot was not accepted: $(cat "$WORK/drag.log")"
grep -q '^longest move .* 0 data requests$' "$WORK/drag.log" \
    || fail "the moves asked for the data: $(cat "$WORK/drag.log")"
awk -v t="$longest" 'BEGIN { exit !(t < 1000) }' || fail "a move took $longest ms"
pass "$MOVES moves over a slot answered from the formats alone, the longest in $longest ms"

read -r drop result < <(awk '/^drop/ {print $2, $4}' "$WORK/drag.log")
[ "$result" = "refused," ] || fail "the drop without data was not refused: $(cat "$WORK/drag.log")"
grep -q '^drop .*, 1 data requests$' "$WORK/drag.log" \
    || fail "the drop did not ask for the data once: $(cat "$WORK/drag.log")"
awk -v t="$drop" 'BEGIN { exit !(t < 4000) }' || fail "the drop took $drop ms"
# Nothing was opened, and the bar answers.
no_dialog() { [ -z "$(window_named Properties)" ]; }
holds 1 no_dialog || fail "the refused drop opened a dialog"
shown "$BAR" || fail "the bar is gone"
pass "the drop asked once for the data, gave up after $drop ms and refused"

wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
