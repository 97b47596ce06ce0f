#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: --help and --version answer without a display and end with
# status 0; any other argument is ignored, with one line on standard error,
# and the bar starts as it would without it (Qt's own options stay Qt's).
# Usage: options.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
new_home

for option in --help --version "--version --help" "extra --help"; do
    status=0
    # shellcheck disable=SC2086 # the options are words
    env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" $option > "$WORK/out" 2> "$WORK/err" || status=$?
    [ "$status" -eq 0 ] || fail "$option: status $status"
    [ ! -s "$WORK/err" ] || fail "$option wrote to standard error: $(cat "$WORK/err")"
    case $option in
    *--help*) grep -qx 'Usage: quorvell \[--help | --version\]' "$WORK/out" ;;
    *) grep -qx 'Quorvell [0-9.]*' "$WORK/out" && grep -q 'GPL-3.0-or-later' "$WORK/out" ;;
    esac || fail "$option printed: $(cat "$WORK/out")"
done
pass "--help and --version without a display"

start_x 640 480
"$PROGRAM" --frobnicate -style Fusion extra 2> "$WORK/err" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show with ignored arguments"
[ "$(wc -l < "$WORK/err")" -eq 1 ] \
    && grep -qx 'quorvell: ignoring the arguments --frobnicate extra (the bar reads no command line)' \
        "$WORK/err" || fail "standard error: $(cat "$WORK/err")"
pass "other arguments ignored with one line on standard error"
kill -TERM "$APP_PID"
ended 10 || fail "the bar did not end on SIGTERM"
