#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a settings file that start-up could not read (a folder, a file
# over 256 MiB) is never written by the real program under Xvfb. After the
# start's warning, a Properties OK says once that the item cannot be stored
# and writes no icon file; the close box, SIGTERM, SIGINT and SIGHUP each end
# the program within a few seconds with status 0, the file byte for byte as it
# was and nothing new in the settings folder.
# Usage: refused.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
mkdir -p "$WORK/bin"
stub mytool <<< 'exit 0'
export PATH="$WORK/bin:$PATH"

# state: what the settings folder holds, quorv.ini's bytes included.
state() {
    (cd "$CONF" && find . ! -name .quorvell.lock -printf '%p %y %s %i\n' | sort)
    [ -f "$CONF/quorv.ini" ] && sha256sum < "$CONF/quorv.ini"
    return 0
}

# box_answered: waits for a box titled Quorvell and answers it with Enter.
box_answered() {
    wait_for 15 has_window Quorvell || { stuck "$APP_PID"; fail "$1: no box"; }
    BOX=$(window_named Quorvell)
    xdotool windowactivate --sync "$BOX" 2> /dev/null || true
    wait_for 10 focused "$BOX" || fail "$1: the box did not take the focus"
    xdotool key Return
    wait_for 10 gone "$BOX" || fail "$1: the box stayed"
}

no_box() { ! has_window Quorvell; }
# started: the start is over (the splash has gone; the other windows exist):
# the bar is the program's one visible window.
started() { [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null | wc -l)" -eq 1 ]; }

cases=0
for kind in folder too-large; do
    for end in close TERM INT HUP; do
        rm -rf "$CONF" && mkdir -p "$CONF"
        if [ "$kind" = folder ]; then
            mkdir "$CONF/quorv.ini"
        else
            printf '[Quorvell]\nBarOnLeft=0\nProgClick0=/bin/true,,0,,True,0\n[QuorvHist]\nCommandLine0=ls\n' \
                > "$CONF/quorv.ini"
            truncate -s $((256 * 1024 * 1024 + 1)) "$CONF/quorv.ini"
        fi
        before=$(state)

        "$PROGRAM" 2> "$WORK/err" & APP_PID=$!
        box_answered "$kind/$end: the start's warning"
        # Its place is not checked here: the slots are reached relative to its window.
        wait_for 15 find_bar || fail "$kind/$end: the bar did not show after the warning"
        wait_for 10 shown "$BAR" || fail "$kind/$end: the bar is not viewable"
        wait_for 15 started || fail "$kind/$end: the splash stayed"

        if [ "$end" = close ]; then
            # Properties OK on slot 1 with a program that has an icon: one box.
            xdotool mousemove --window "$BAR" 20 58 click 3
            wait_for 10 has_window Properties || fail "$kind: no Properties dialog"
            PROPS=$(window_named Properties)
            xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
            wait_for 10 focused "$PROPS" || fail "$kind: the Properties dialog did not take the focus"
            xdotool type --delay 20 "My Tool"
            xdotool key Tab
            xdotool type --delay 20 "mytool"
            xdotool key Return
            wait_for 10 gone "$PROPS" || fail "$kind: OK did not close the dialog"
            box_answered "$kind: Properties OK"
            holds 1 no_box || fail "$kind: Properties OK said it more than once"
            [ ! -e "$CONF/qicon1.ico" ] || fail "$kind: an icon file was written"
            pass "$kind: Properties OK said once that the item cannot be stored, no icon file"
        fi

        t0=$(date +%s%3N)
        if [ "$end" = close ]; then
            wmctrl -i -c "$BAR"
        else
            kill -"$end" "$APP_PID"
        fi
        ended 5 || { stuck "$APP_PID"; fail "$kind/$end: the program did not end"; }
        took=$(($(date +%s%3N) - t0))
        after=$(state)
        [ "$after" = "$before" ] || fail "$kind/$end: the settings folder changed:
before: $before
after: $after"
        pass "$kind/$end: ended with status 0 after ${took} ms, quorv.ini and the folder as they were"
        cases=$((cases + 1))
    done
done
pass "$cases ends of a bar that was told not to write"
