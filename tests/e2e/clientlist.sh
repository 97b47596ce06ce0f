#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: another client that fills the window manager's client list
# cannot stall the real program or make it grow. With 65,000 windows in
# _NET_CLIENT_LIST after a real panel the bar still starts at once beside the
# panel; while the list changes 100 times a second the bar uses little of a
# processor and still follows a new panel. Prints the start time, the memory
# and the processor share.
# Usage: clientlist.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2
WINDOWS=${WINDOWS:-65000}
RATE=${RATE:-100}

start_x 1024 768
bar_home
HEIGHT=713
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$APP_PID/status"; }

# A real panel first in the list, then the flood of windows.
"$XPROBE" panel left 30 > "$WORK/panel.id" & PANEL_PID=$!
wait_for 10 test -s "$WORK/panel.id" || fail "the panel did not start"
wait_for 10 sh -c "xprop -root _NET_CLIENT_LIST | grep -q $(cat "$WORK/panel.id")" \
    || fail "the panel is not a client of the window manager"
"$XPROBE" clients "$WINDOWS" > "$WORK/clients.log" & CLIENTS_PID=$!
trap 'kill $CLIENTS_PID $PANEL_PID 2> /dev/null || true; cleanup' EXIT
wait_for 30 grep -qx ready "$WORK/clients.log" || fail "the client list was not filled"
listed() { [ "$(xprop -root -len 1000000 _NET_CLIENT_LIST | tr ',' '\n' | wc -l)" -gt "$WINDOWS" ]; }
listed || fail "the client list does not hold $WINDOWS windows"

started=$(milliseconds)
"$PROGRAM" & APP_PID=$!
wait_for 30 find_bar || fail "the bar did not show"
shown_after=$(($(milliseconds) - started))
echo "start to the bar shown with $WINDOWS windows in the client list: $shown_after ms"
[ "$shown_after" -lt 5000 ] || fail "the bar took $shown_after ms to show"
wait_for 10 bar_at 31 1 || fail "the bar is not beside the panel: ${BAR_FRAME:-no frame}"
wait_for 10 listed || fail "the window manager's list replaced the flood"
echo "resident memory after the start: $(rss) MiB"
[ "$(rss)" -lt 150 ] || fail "the bar holds $(rss) MiB"
pass "the bar showed in $shown_after ms beside the panel, with $(rss) MiB"

kill "$CLIENTS_PID"
wait "$CLIENTS_PID" 2> /dev/null || true
"$XPROBE" clients "$WINDOWS" "$RATE" > "$WORK/storm.log" & CLIENTS_PID=$!
wait_for 30 grep -qx ready "$WORK/storm.log" || fail "the storm did not start"
# changes: the client list changes (two readings differ).
list_digest() { xprop -root -len 1000000 _NET_CLIENT_LIST | md5sum; }
changes() { [ "$(list_digest)" != "$(sleep 0.05; list_digest)" ]; }
wait_for 10 changes || fail "the client list does not change"
sleep 1 # the storm under way
before=$(ticks)
from=$(milliseconds)
# A top panel appears meanwhile: the bar still follows.
"$XPROBE" panel top 40 > "$WORK/top.id" & TOP_PID=$!
trap 'kill $CLIENTS_PID $PANEL_PID $TOP_PID 2> /dev/null || true; cleanup' EXIT
wait_for 10 test -s "$WORK/top.id" || fail "the top panel did not start"
managed() { xprop -root _NET_CLIENT_LIST | grep -q "$(cat "$WORK/top.id")"; }
wait_for 10 managed || fail "the window manager did not take the top panel"
wait_for 10 bar_at 31 41 \
    || fail "the bar did not move below a new top panel: $BAR_FRAME; list $(xprop -root _NET_CLIENT_LIST | cut -c1-120), work area $(xprop -root _NET_WORKAREA | cut -c1-80)"
holds 3 shown "$BAR"
share=$((($(ticks) - before) * 1000 / $(getconf CLK_TCK) * 100 / ($(milliseconds) - from)))
echo "processor share while the list changes $RATE times a second ($WINDOWS windows): $share %"
# A sanitizer build is several times slower: its share is not checked.
if ldd "$PROGRAM" | grep -q libasan; then
    echo "(a sanitizer build: the share is not checked)"
else
    [ "$share" -lt 50 ] || fail "the bar used $share % of a processor"
fi
pass "during the storm the bar used $share % of a processor and followed a new panel"
kill "$CLIENTS_PID" "$TOP_PID"
wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
