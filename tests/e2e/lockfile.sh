#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the lock file .quorvell.lock of the real program under Xvfb is
# ours or it is nothing. A symbolic link (to a file of the user's, to nothing,
# to /dev/zero), a folder, a FIFO, another user's file or a hard link is left
# as it is: each start says on screen which file and why the one-bar rule is
# off, and runs, so that a second start opens a second bar. A lock held by a
# program that is not a bar is answered with a box within 5 s.
# Usage: lockfile.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
LOCK="$CONF/.quorvell.lock"
OWN="$WORK/notes.txt"
printf 'the user'\''s own notes\n' > "$OWN"
OWN_SUM=$(sha256sum < "$OWN")
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
IconDir=$CONF/
INI

# describe: the lock file's kind, size, inode, owner and link target.
describe() { stat -c '%F %s %i %u %N' "$LOCK" 2> /dev/null || echo missing; }

# warned_and_runs WHY ERR: the program of APP_PID shows its warning box, says
# the same on standard error (the file ERR), and shows its bar once the box is
# answered; sets BAR.
warned_and_runs() {
    wait_for 15 has_window Quorvell || { stuck "$APP_PID"; fail "$kind: no warning box"; }
    BOX=$(window_named Quorvell)
    grep -qF "The lock file $LOCK $1. It is left as it is, and the rule of one bar for each settings folder is off for this run" \
        "$2" || fail "$kind: standard error: $(cat "$2")"
    xdotool windowactivate --sync "$BOX" 2> /dev/null || true
    wait_for 10 focused "$BOX" || fail "$kind: the warning did not take the focus"
    xdotool key Return
    wait_for 15 find_bar || fail "$kind: no bar after the warning"
}

cases=0
for kind in link-to-own-file dangling-link link-to-dev-zero folder fifo another-owner hard-link; do
    rm -rf "$LOCK" "$WORK/made-through-link"
    case $kind in
    link-to-own-file) ln -s "$OWN" "$LOCK"; why="is a symbolic link" ;;
    dangling-link) ln -s "$WORK/made-through-link" "$LOCK"; why="is a symbolic link" ;;
    link-to-dev-zero) ln -s /dev/zero "$LOCK"; why="is a symbolic link" ;;
    folder) mkdir "$LOCK"; why="is a folder" ;;
    fifo) mkfifo "$LOCK"; why="is a FIFO" ;;
    another-owner)
        if [ "$(id -u)" -ne 0 ]; then
            echo "SKIP: another-owner: only root can give a file to another user"
            continue
        fi
        cp "$OWN" "$LOCK"; chown 65534:65534 "$LOCK"; why="belongs to another user (user id 65534)" ;;
    hard-link) ln "$OWN" "$LOCK"; why="has other names (hard links)" ;;
    esac
    before=$(describe)

    "$PROGRAM" 2> "$WORK/err.$kind.1" & APP_PID=$!
    warned_and_runs "$why" "$WORK/err.$kind.1"
    FIRST_PID=$APP_PID FIRST_BAR=$BAR
    # The rule is off: a second start warns as well and opens a bar of its own.
    "$PROGRAM" 2> "$WORK/err.$kind.2" & APP_PID=$!
    warned_and_runs "$why" "$WORK/err.$kind.2"
    [ "$BAR" != "$FIRST_BAR" ] || fail "$kind: no second bar"
    kill -0 "$FIRST_PID" || fail "$kind: the first bar ended"
    kill -TERM "$APP_PID"
    ended 10 || { stuck "$APP_PID"; fail "$kind: the second bar did not end"; }
    APP_PID=$FIRST_PID
    kill -TERM "$APP_PID"
    ended 10 || { stuck "$APP_PID"; fail "$kind: the first bar did not end"; }

    [ "$(describe)" = "$before" ] || fail "$kind: the lock file changed: $before -> $(describe)"
    [ "$(sha256sum < "$OWN")" = "$OWN_SUM" ] || fail "$kind: the user's file changed: $(cat "$OWN")"
    [ ! -e "$WORK/made-through-link" ] || fail "$kind: a file was made through the link"
    pass "$kind: left as it was, said on screen, and a second bar ran beside the first"
    cases=$((cases + 1))
done
pass "$cases lock files that are not ours"

# A program that is not a bar holds the lock: the start answers within 5 s.
rm -rf "$LOCK"
# As `flock FILE sleep 600`, with the lock's holder the one process to end.
(exec 9> "$LOCK" && flock -x 9 && exec sleep 600) > /dev/null 2>&1 & HOLDER=$!
trap 'kill $HOLDER 2> /dev/null || true; cleanup' EXIT
wait_for 10 sh -c "! flock -n '$LOCK' true" || fail "the holder did not take the lock"
t0=$(date +%s%3N)
"$PROGRAM" 2> "$WORK/err.held" & APP_PID=$!
wait_for 5 has_window Quorvell || { stuck "$APP_PID"; fail "no answer on screen within 5 s"; }
took=$(($(date +%s%3N) - t0))
BOX=$(window_named Quorvell)
! has_bar || fail "a bar opened although the lock is held"
grep -qF "The settings folder $CONF/ is in use: its lock file $LOCK is held by another program" \
    "$WORK/err.held" || fail "standard error: $(cat "$WORK/err.held")"
xdotool windowactivate --sync "$BOX" 2> /dev/null || true
wait_for 10 focused "$BOX" || fail "the box did not take the focus"
xdotool key Return
ended 5 || { stuck "$APP_PID"; fail "the start did not end after the box"; }
pass "a lock held by a program that is not a bar: a box after ${took} ms, then status 0"
