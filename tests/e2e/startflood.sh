#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: another client that floods the root window with beginnings of
# startup-notification messages that never end, each naming another window,
# does not make the real program grow, and whole messages still count: after
# a flood a "remove:" for the bar's pending start ends the busy pointer at
# once, well before the start's timeout; a million unfinished messages leave
# its resident memory within a few MiB. Prints the memory figures.
# Usage: startflood.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2
# A sanitizer keeps freed memory aside for a while, so its resident size says
# nothing about what the program keeps, and it is slow: fewer messages, and
# the growth is not checked.
SANITIZED=
ldd "$PROGRAM" | grep -q libasan && SANITIZED=1
MESSAGES=${MESSAGES:-$([ -n "$SANITIZED" ] && echo 200000 || echo 1000000)}

start_x 1024 768
bar_home "ProgClick0=silent,,0,$WORK/,Silent Tool,0"
unset DESKTOP_STARTUP_ID
mkdir -p "$WORK/bin"
stub silent <<SH
echo \$\$ > "$WORK/silent.pid"
printf '%s' "\$DESKTOP_STARTUP_ID" > "$WORK/silent.id"
exec sleep 60
SH
export PATH="$WORK/bin:$PATH"

start_bar

# Slot 0: a program that never answers; another client says it is done.
pointer() { "$XPROBE" cursor; }
xdotool mousemove --window "$BAR" 20 20
wait_for 5 sh -c "\"$XPROBE\" cursor" || fail "no pointer shape"
ARROW=$(pointer)
busy() { [ "$(pointer)" != "$ARROW" ]; }
arrow() { [ "$(pointer)" = "$ARROW" ]; }
xdotool click 1
clicked=$SECONDS
wait_for 10 test -s "$WORK/silent.id" || fail "the slot started nothing"
wait_for 5 busy || fail "the pointer over the bar is not busy"
# Other messages that never end come between (the window manager, which takes
# the clicks first, reads them too: the click comes before).
"$XPROBE" startup-flood 10000 > /dev/null || fail "the flood was not sent"
"$XPROBE" startup-send "remove: ID=$(cat "$WORK/silent.id")"
# The start's own timeout is 5 s.
wait_for 3 arrow || fail "the remove: message did not end the busy pointer"
[ $((SECONDS - clicked)) -lt 5 ] || fail "the busy pointer ended only at the timeout"
pass "after 10000 unfinished messages a whole remove: from another client still ends the busy pointer"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# idle PID: the process used no processor time for half a second.
idle() { local before; before=$(ticks "$1"); sleep 0.5; [ "$(ticks "$1")" = "$before" ]; }
wait_for 20 idle "$APP_PID" || fail "the bar does not come to rest"
before=$(rss)
started=$SECONDS
timeout 120 "$XPROBE" startup-flood "$MESSAGES" > "$WORK/flood.log" 2>&1 \
    || fail "the flood was not sent: $(cat "$WORK/flood.log")"
shown "$BAR" || fail "the bar is gone"
wait_for 60 idle "$APP_PID" || fail "the bar does not come to rest after the flood"
after=$(rss)
growth=$(((after - before) / 1024))
echo "resident memory $((before / 1024)) MiB before, $((after / 1024)) MiB after $MESSAGES unfinished messages (+$growth MiB, $((SECONDS - started)) s)"
if [ -n "$SANITIZED" ]; then
    echo "(a sanitizer build: the growth is not checked)"
else
    [ "$growth" -lt 20 ] || fail "the bar grew by $growth MiB"
fi
pass "$MESSAGES unfinished messages, each from another window, added $growth MiB"

kill "$(cat "$WORK/silent.pid")" 2> /dev/null || true
# The window manager may still be reading the flood: a termination, not the
# close box.
kill -TERM "$APP_PID"
ended 10 || fail "the bar did not end"
