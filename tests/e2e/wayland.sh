#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the real program in a Wayland session, on weston's headless
# back end without XWayland.
# - With WAYLAND_DISPLAY and no DISPLAY the bar starts on Wayland as a normal
#   window (it shows on the compositor's screen), says once that edge
#   placement and reservation need X11; a second start ends with status 0,
#   and SIGTERM ends the bar with status 0.
# - With DISPLAY too, it still asks for X11: the bar shows on the X server.
# - Without a display it can open, it ends with status 1 and one clear line,
#   not Qt's abort.
# WAYLAND_SCREENSHOT=FILE saves the compositor's screen with the bar.
# Usage: wayland.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

# The X server for the session with XWayland; the Wayland cases go without it.
start_x 1024 768
X_DISPLAY=$DISPLAY
new_home
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CACHE_HOME="$WORK/cache"
export XDG_DATA_DIRS="$WORK/share" XDG_CONFIG_DIRS="$WORK/etc" XDG_CURRENT_DESKTOP=
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
# The bar draws in shared memory. Qt's Wayland client would also load the
# EGL driver for OpenGL, which the sanitizer run finds leaking once unloaded
# (where it can no longer name it).
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
SOCKET=quorv-test
# Pixman renders, so that the debug protocol's screenshots show the screen.
weston --backend=headless-backend.so --socket="$SOCKET" --width=1024 --height=768 \
    --use-pixman --debug --idle-time=0 > "$WORK/weston.log" 2>&1 & WESTON_PID=$!
trap 'kill $WESTON_PID 2> /dev/null || true; cleanup' EXIT
wait_for 15 test -S "$XDG_RUNTIME_DIR/$SOCKET" || fail "weston did not start: $(cat "$WORK/weston.log")"

# screenshot FILE: the compositor's screen.
screenshot() {
    mkdir -p "$WORK/shots"
    rm -f "$WORK/shots/"*.png
    (cd "$WORK/shots" && WAYLAND_DISPLAY=$SOCKET timeout 10 weston-screenshooter) > /dev/null 2>&1 || return 1
    mv "$WORK/shots/"*.png "$1"
}
# light FILE: how many pixels of a screenshot are light. Weston's background
# and panel are dark; the bar's window colour is light.
light() { convert "$1" -colorspace Gray -threshold 85% -format '%[fx:round(mean*w*h)]' info:; }
# shows_bar: more light pixels than the bar's width by half the screen's
# height (the panel's clock is a few hundred).
shows_bar() {
    screenshot "$WORK/now.png" || return 1
    [ "$(light "$WORK/now.png")" -gt $((52 * 384)) ]
}
wait_for 20 screenshot "$WORK/empty.png" || fail "no screenshot of the compositor"
[ "$(light "$WORK/empty.png")" -lt 2000 ] || fail "the empty screen is light: $(light "$WORK/empty.png")"

# No display at all, and a Wayland display that is not there: status 1 and
# one line that names what was tried.
for display in "" missing-socket; do
    status=0
    if [ -n "$display" ]; then
        WAYLAND_DISPLAY=$display "$PROGRAM" > "$WORK/out" 2> "$WORK/err" || status=$?
    else
        "$PROGRAM" > "$WORK/out" 2> "$WORK/err" || status=$?
    fi
    [ "$status" -eq 1 ] || fail "WAYLAND_DISPLAY '$display' without DISPLAY: status $status: $(cat "$WORK/err")"
    grep -q '^quorvell: no display to show the bar on (DISPLAY unset, ' "$WORK/err" \
        || fail "no clear message: $(cat "$WORK/err")"
    pass "WAYLAND_DISPLAY '$display', no DISPLAY: status 1 and '$(grep '^quorvell:' "$WORK/err")'"
done

# Wayland without XWayland: the bar starts as a normal window.
WAYLAND_DISPLAY=$SOCKET "$PROGRAM" 2> "$WORK/bar.err" & APP_PID=$!
wait_for 20 shows_bar || fail "the bar did not show on the compositor: $(cat "$WORK/bar.err")"
kill -0 "$APP_PID" || fail "the program ended: $(cat "$WORK/bar.err")"
[ "$(grep -c 'need X11' "$WORK/bar.err")" -eq 1 ] || fail "not said once: $(cat "$WORK/bar.err")"
pass "the bar shows on Wayland, and says once: $(grep 'need X11' "$WORK/bar.err")"
[ -n "${WAYLAND_SCREENSHOT:-}" ] && cp "$WORK/now.png" "$WAYLAND_SCREENSHOT"

status=0
WAYLAND_DISPLAY=$SOCKET "$PROGRAM" > /dev/null 2> "$WORK/second.err" || status=$?
[ "$status" -eq 0 ] || fail "a second start ended with status $status: $(cat "$WORK/second.err")"
grep -q 'already running' "$WORK/second.err" || fail "the second start said: $(cat "$WORK/second.err")"
pass "a second start on Wayland ends with status 0"

kill -TERM "$APP_PID"
ended 10 || fail "SIGTERM did not end the program"
pass "SIGTERM ends the bar on Wayland with status 0"

# A Wayland session with XWayland (DISPLAY set too): X11 as before.
export DISPLAY=$X_DISPLAY
WAYLAND_DISPLAY=$SOCKET "$PROGRAM" 2> "$WORK/x11.err" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show on the X server: $(cat "$WORK/x11.err")"
wait_for 10 bar_at 1 || fail "the bar was not placed at the edge: ${BAR_FRAME:-no frame}"
! grep -q 'need X11' "$WORK/x11.err" || fail "said Wayland on X11: $(cat "$WORK/x11.err")"
pass "with DISPLAY set too, the bar is an X11 window at the edge"
wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
