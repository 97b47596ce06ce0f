#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the idle bar. Once it has settled after its start, none of its
# threads runs until the clock's first tick, and after that tick none runs
# again for 10 s. The clock ticks every 15 s from the bar's creation, each
# tick within 5 % of its time (Qt's coarse timer): the first lands 14.25 s
# after the program's start at the earliest, the second about 15 s later.
# Usage: idle.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

# switches: the voluntary and involuntary context switches of all the
# program's threads so far.
switches() {
    cat /proc/"$APP_PID"/task/*/status 2> /dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'
}
# threads: each thread's name and switches, for the log.
threads() {
    local task
    for task in /proc/"$APP_PID"/task/*; do
        awk '/^Name:/ { name = $2 } /ctxt_switches/ { n += $2 } END { printf "%s %s; ", name, n }' \
            "$task/status" 2> /dev/null || true
    done
}
# age: seconds since the program started.
age() {
    awk -v tick="$(getconf CLK_TCK)" -v start="$(cut -d' ' -f22 /proc/"$APP_PID"/stat)" \
        '{ printf "%.2f", $1 - start / tick }' /proc/uptime
}
# same_as COUNT: the count of switches is still COUNT (sets NOW);
# changed_from COUNT: it is no longer.
same_as() { NOW=$(switches); [ "$NOW" = "$1" ]; }
changed_from() { [ "$(switches)" != "$1" ]; }
# quiet SECONDS: no switch for SECONDS.
quiet() { holds "$1" same_as "$(switches)"; }
# before SECONDS: the program is younger than SECONDS.
before() { awk -v a="$(age)" -v l="$1" 'BEGIN { exit !(a < l) }'; }

start_x 1024 768
bar_home
start_bar

# Settled: the bar has looked where the window manager put its frame (a check
# every quarter of a second for a while after it reserved its column).
wait_for 12 quiet 1 || fail "the bar kept waking up: $(threads)"
settled=$(age)
idle=$(switches)
# Until the clock's first tick nothing wakes.
while before 13.5; do
    same_as "$idle" || fail "woke at $(age) s, $((NOW - idle)) switches before the clock's first tick: $(threads)"
    sleep 0.1
done
pass "no wake-up from $settled s to 13.5 s after the start"

# The clock's first tick (one switch, or a few when the minute changes and it
# is repainted).
wait_for 10 changed_from "$idle" || fail "the clock did not tick by $(age) s: $(threads)"
ticked=$(age)
sleep 1
idle=$(switches)
holds 10 same_as "$idle" || fail "woke at $(age) s, $((NOW - idle)) switches after the clock's tick at $ticked s: $(threads)"
pass "the clock ticked at $ticked s; no wake-up in the 10 s after it"
