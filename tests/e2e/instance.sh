#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: one bar per settings directory. A second start of the real
# program under Xvfb with the same settings directory opens no second bar: it
# brings the running bar to the front, says so on standard error and ends
# with status 0. Another settings directory gets a bar of its own.
# Usage: instance.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
IconDir=$CONF/
INI

"$PROGRAM" 2> "$WORK/first.err" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"
wait_for 10 bar_at 1 || fail "the bar was not placed: ${BAR_FRAME:-no frame}"

# Another window takes the focus.
xmessage -name other -title other "another program" & OTHER_PID=$!
other_window() { xdotool search --onlyvisible --name '^other$' 2> /dev/null | sed -n 1p; }
wait_for 10 sh -c "[ -n \"\$(xdotool search --onlyvisible --name '^other\$' 2> /dev/null)\" ]" \
    || fail "no other window"
OTHER=$(other_window)
xdotool windowactivate --sync "$OTHER" 2> /dev/null || true
wait_for 10 active "$OTHER" || fail "the other window did not take the focus"

# The second start ends by itself, with status 0, and says why.
status=0
timeout 20 "$PROGRAM" 2> "$WORK/second.err" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status: $(cat "$WORK/second.err")"
grep -q "already running for the settings directory $CONF/; its bar is brought to the front" \
    "$WORK/second.err" || fail "standard error: $(cat "$WORK/second.err")"
pass "a second start ended with status 0: $(grep already "$WORK/second.err")"
wait_for 10 active "$BAR" || fail "the running bar was not brought to the front"
kill -0 "$APP_PID" || fail "the first bar ended"
bars=0
for w in $(xdotool search --onlyvisible --class quorvell 2> /dev/null); do
    if is_normal "$w"; then bars=$((bars + 1)); fi
done
[ "$bars" -eq 1 ] || fail "$bars bars on the screen"
pass "the running bar came to the front, the only bar"
kill "$OTHER_PID" 2> /dev/null || true

# Another settings directory: a bar of its own, which closes as usual.
XDG_CONFIG_HOME="$WORK/other-config" "$PROGRAM" 2> "$WORK/third.err" & THIRD_PID=$!
third_up() { [ "$(xdotool search --onlyvisible --pid "$THIRD_PID" 2> /dev/null | wc -l)" -ge 1 ]; }
wait_for 15 third_up || fail "no bar for another settings directory: $(cat "$WORK/third.err")"
kill -TERM "$THIRD_PID"
wait_for 10 sh -c "! kill -0 $THIRD_PID" || fail "the other bar did not end"
pass "another settings directory has a bar of its own"

# Once the first bar has ended, the next start opens a bar again.
wmctrl -i -c "$BAR"
wait_for 10 sh -c "! kill -0 $APP_PID" || { stuck "$APP_PID"; fail "the bar did not close"; }
"$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "no bar after the first one ended"
pass "after the bar ended, a new start opens one"
