# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the end-to-end tests: a virtual X server with a window
# manager, a private settings home, stub programs, an accessibility bus, and
# polling with a deadline.
set -eEuo pipefail
trap 'echo "FAIL: line $LINENO of ${BASH_SOURCE[0]##*/}: $BASH_COMMAND" >&2' ERR

fail() {
    echo "FAIL: $*" >&2
    [ -n "${APP_PID:-}" ] && windows
    exit 1
}
pass() { echo "PASS: $*"; }

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds or time runs out.
wait_for() {
    local deadline=$((SECONDS + $1)); shift
    until "$@" > /dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# holds SECONDS COMMAND...: COMMAND keeps succeeding for SECONDS, tenths too (for what must
# not happen: a window that must stay, a box that must not come back).
holds() {
    local checks
    checks=$(awk -v s="$1" 'BEGIN { print int(s * 10) + 1 }'); shift
    while [ "$checks" -gt 0 ]; do
        "$@" > /dev/null 2>&1 || return 1
        checks=$((checks - 1))
        [ "$checks" -eq 0 ] || sleep 0.1
    done
}

# ended SECONDS: waits for the program to end; fails unless it exited with
# status 0 (a sanitizer report at exit is another status). Clears APP_PID.
ended() {
    wait_for "$1" sh -c "! kill -0 $APP_PID" || return 1
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# start_x WIDTH HEIGHT [RC]: starts Xvfb and $WM (openbox with the
# configuration file RC when given); sets DISPLAY.
start_x() {
    local server
    # A loaded machine may lose a server as it starts: a server whose window
    # manager cannot reach it is started once more.
    for server in 1 2; do
        # The server picks a free display itself and tells its number.
        rm -f "$WORK/display"
        # -noreset: the server keeps going when its last client leaves.
        Xvfb -displayfd 3 -noreset -screen 0 "${1}x${2}x24" -nolisten tcp 3> "$WORK/display" > "$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        if wait_for 10 test -s "$WORK/display"; then
            export DISPLAY=":$(cat "$WORK/display")"
            if wait_for 10 xdpyinfo && try_wm "${3:-}"; then
                return 0
            fi
        fi
        kill "$XVFB_PID" 2> /dev/null || true
        wait "$XVFB_PID" 2> /dev/null || true
    done
    cat "$WORK/xvfb.log" "$WORK/wm.log" >&2 2> /dev/null || true
    fail "Xvfb with $WM did not start"
}

# system_xdg COMMAND...: runs a part of the test rig (a window manager, a
# panel) with the system's XDG data and configuration, which its themes and
# defaults come from; the program under test keeps the test's own.
system_xdg() {
    XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/local/share:/usr/share "$@"
}

# The window manager of the rig: openbox unless WM names another one of
# those the tests know (the README lists them).
WM=${WM:-openbox}

# wm_command [RC]: the command line that starts $WM (openbox with the
# configuration file RC when given).
wm_command() {
    case "$WM" in
        openbox) WM_COMMAND=(openbox); [ -n "${1:-}" ] && WM_COMMAND+=(--config-file "$1") ;;
        fluxbox | icewm) WM_COMMAND=("$WM") ;;
        # Its settings daemon answers on a session bus of its own.
        xfwm4) WM_COMMAND=(dbus-run-session -- xfwm4 --compositor=off) ;;
        # Their settings without a settings daemon.
        metacity | marco) WM_COMMAND=(env GSETTINGS_BACKEND=memory "$WM") ;;
        kwin_x11) WM_COMMAND=(env KWIN_COMPOSE=N kwin_x11) ;;
        *) fail "unknown window manager $WM" ;;
    esac
}

# try_wm [RC]: starts $WM (openbox with the configuration file RC when
# given); fails when it does not come up.
try_wm() {
    local try
    wm_command "${1:-}"
    # A loaded machine may take a while; a window manager that gave up is
    # started once more.
    for try in 1 2; do
        system_xdg "${WM_COMMAND[@]}" > "$WORK/wm.log" 2>&1 &
        WM_PID=$!
        # Until it is up, or has given up.
        wait_for 20 sh -c "wmctrl -m > /dev/null 2>&1 || ! kill -0 $WM_PID" 2> /dev/null
        wmctrl -m > /dev/null 2>&1 && return 0
        kill "$WM_PID" 2> /dev/null || true
        wait "$WM_PID" 2> /dev/null || true
    done
    return 1
}

# start_wm [RC]: starts $WM on the running server.
start_wm() {
    try_wm "${1:-}" && return 0
    cat "$WORK/wm.log" "$WORK/xvfb.log" >&2 2> /dev/null || true
    kill -0 "$XVFB_PID" 2> /dev/null || echo "(the X server has ended)" >&2
    fail "$WM did not start"
}

# new_home: a settings home of its own, with every XDG folder and no desktop
# session (tests/support/hermetic.sh); sets HOME, the XDG_* variables, CONF.
new_home() {
    hermetic_env "$WORK/home"
    CONF="$XDG_CONFIG_HOME/quorvell"
    mkdir -p "$CONF"
}

# start_bar [X]: starts $PROGRAM (APP_PID) and waits for its bar (BAR) framed
# and fitted at X, 1 (the left edge when not given).
start_bar() {
    "$PROGRAM" & APP_PID=$!
    wait_for 15 find_bar || fail "the bar did not show"
    wait_for 10 bar_at "${1:-1}" || fail "the bar was not placed at ${1:-1}, 1: ${BAR_FRAME:-no frame}"
}

# open_control: a click on the bar's Control button (at 25, 660 of the bar on a
# 768-pixel screen) opens the Control panel (CONTROL), which takes the focus.
open_control() {
    xdotool mousemove --window "$BAR" 25 660 click 1
    wait_for 10 has_window 'Quorvell Control' || fail "no Control panel"
    CONTROL=$(window_named 'Quorvell Control')
    xdotool windowactivate --sync "$CONTROL" 2> /dev/null || true
    wait_for 10 focused "$CONTROL" || fail "the Control panel did not take the focus"
}

# view_edit FILE: View/Edit of FILE from the Control panel (open_control), its
# name typed in the Run box.
view_edit() {
    open_control
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab
    xdotool type --delay 5 "$1"
    xdotool key --delay 50 Tab Tab Tab Return
}

# bare_xdg: system XDG folders of the test's own that start empty (no MIME
# database, no icon theme, no system configuration), cache and runtime folders
# of its own, and no desktop session.
bare_xdg() {
    export XDG_DATA_DIRS="$WORK/share" XDG_CONFIG_DIRS="$WORK/xdg" XDG_CACHE_HOME="$WORK/cache"
    export XDG_RUNTIME_DIR="$WORK/run" XDG_CURRENT_DESKTOP=
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# bar_home [LINE...]: a settings home (new_home) whose quorv.ini puts the bar
# at the left edge with its icons in the settings folder, then the LINEs.
bar_home() {
    new_home
    {
        printf '[Quorvell]\nBarOnLeft=1\nIconDir=%s/\n' "$CONF"
        [ $# -eq 0 ] || printf '%s\n' "$@"
    } > "$CONF/quorv.ini"
}

# stub NAME < BODY: a shell script NAME in $WORK/bin, for the program under
# test to start, that runs BODY (standard input):
#     stub mark <<SH
#     echo "\$1" >> "$WORK/marked"
#     SH
stub() {
    mkdir -p "$WORK/bin"
    { echo '#!/bin/sh'; cat; } > "$WORK/bin/$1"
    chmod +x "$WORK/bin/$1"
}

# accessibility_bus: a session bus with the accessibility bus of its own, as a
# desktop has them, for the program and the test's AT-SPI client; both end
# with the test.
accessibility_bus() {
    dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3> "$WORK/bus.address" 4> "$WORK/bus.pid"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$WORK/bus.address")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_PID=$(head -n 1 "$WORK/bus.pid")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    system_xdg /usr/libexec/at-spi-bus-launcher --launch-immediately > "$WORK/atspi.log" 2>&1 &
    BUS_PID=$!
}

cleanup() {
    [ -n "${BUS_PID:-}" ] && kill "$BUS_PID" 2> /dev/null || true
    [ -n "${DBUS_PID:-}" ] && kill "$DBUS_PID" 2> /dev/null || true
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2> /dev/null || true
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2> /dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2> /dev/null || true
    # A file system a helper of the rig mounted below the test's folders goes first.
    local mounted
    for mounted in $(awk -v w="$WORK/" 'index($2, w) == 1 { print $2 }' /proc/mounts); do
        fusermount -uz "$mounted" 2> /dev/null || umount -l "$mounted" 2> /dev/null || true
    done
    rm -rf "$WORK"
}

WORK=$(mktemp -d)
trap cleanup EXIT
# shellcheck source=../support/hermetic.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/hermetic.sh"
hermetic_env "$WORK/home"
# A scale of the caller's stays out; a test that wants one sets it.
unset QT_SCALE_FACTOR

# is_normal WINDOW: the window's own type is "normal". Qt lists "normal" last
# for every window, as the fallback type; a splash's own type comes first.
is_normal() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2> /dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$'
}

# The bar's window: the visible top-level window of the program's process.
bar_window() {
    local w ids
    ids=$(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null) || return 0
    for w in $ids; do
        # The splash has no name either; the bar is the normal window.
        if [ "$(xdotool getwindowname "$w" 2> /dev/null)" = "" ] && is_normal "$w"; then
            echo "$w"
            return 0
        fi
    done
}

# frame_geometry WINDOW: "x y width height" of the window with its frame.
frame_geometry() {
    local w=$1 x y width height l r t b
    x=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $4}')
    width=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
    height=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
    read -r l r t b < <(xprop -id "$w" _NET_FRAME_EXTENTS | sed -E 's/.*= //; s/,//g')
    # A window that lost its frame (a dock) may keep the extents it had.
    if xwininfo -tree -id "$w" | grep -q 'Parent window id: .*(the root window)'; then
        l=0 r=0 t=0 b=0
    fi
    echo "$((x - l)) $((y - t)) $((width + l + r)) $((height + t + b))"
}

# window_named TITLE: the first visible window of the program with that title.
window_named() {
    # xdotool's name match also takes windows without a name: compare exactly.
    local w ids
    ids=$(xdotool search --onlyvisible --pid "$APP_PID" 2> /dev/null) || return 0
    for w in $ids; do
        if [ "$(xdotool getwindowname "$w" 2> /dev/null)" = "$1" ]; then
            echo "$w"
            return 0
        fi
    done
}

# stuck PID: what a program that did not end is doing, for the test's log.
stuck() {
    grep -E '^(State|SigPnd|ShdPnd|SigBlk|SigCgt)' "/proc/$1/status" >&2 || true
    if command -v gdb > /dev/null; then
        gdb -p "$1" -batch -ex 'thread apply all bt 20' 2> /dev/null | grep -E '^(#|Thread)' >&2 || true
    fi
}

has_bar() { [ -n "$(bar_window)" ]; }
# find_bar: sets BAR to the bar's window once it is there.
find_bar() { BAR=$(bar_window); [ -n "$BAR" ]; }
has_window() { [ -n "$(window_named "$1")" ]; }

# gone WINDOW: the window is unmapped or destroyed.
gone() { ! xwininfo -id "$1" 2> /dev/null | grep -q IsViewable; }

# active WINDOW: the window has the input focus.
active() { [ "$(xdotool getactivewindow 2> /dev/null)" = "$1" ]; }
# focused WINDOW: the window manager made it active and the program took the
# X input focus (Qt takes it itself, after the window manager's request), so
# keys go to it. With FOCUS_CHECKS=N the focus must stay for N checks a tenth
# of a second apart: on a loaded machine the manager's activation can come
# before the program has taken the focus to its field.
focused() {
    local checks=${FOCUS_CHECKS:-1}
    while :; do
        active "$1" && [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ] || return 1
        checks=$((checks - 1))
        [ "$checks" -gt 0 ] || return 0
        sleep 0.1
    done
}
# shown WINDOW: the window is mapped and viewable.
shown() { ! gone "$1"; }

# bar_at X [Y]: the bar's frame stands at X, Y (1 when not given): the window
# manager has framed it and the bar has fitted itself to the frame.
bar_at() {
    local fx fy fw fh
    xprop -id "$BAR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '=' || return 1
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    BAR_FRAME="$fx $fy $fw $fh"
    [ "$fx $fy $fw" = "$1 ${2:-1} 52" ]
}

# strut VALUES: the bar's _NET_WM_STRUT_PARTIAL is VALUES ("none" for absent);
# sets STRUT.
strut() {
    local value
    value=$(xprop -id "$BAR" _NET_WM_STRUT_PARTIAL 2> /dev/null | sed -E 's/.*= //; s/,//g')
    case "$value" in *"not found"*) value=none ;; esac
    STRUT="$value"
    [ "$value" = "$1" ]
}

# children: "id width height x y" of every window inside the bar, absolute.
children() {
    xwininfo -tree -id "$BAR" | awk '/^ +0x/ {
        n = split($(NF - 1), g, /[x+]/); split($NF, a, /[+]/)
        print $1, g[1], g[2], a[2], a[3] }'
}

# whole: the bar is framed at the top of the screen, its frame ends on the
# screen (SCREEN_H high), and each of its shown controls lies inside its
# client area (the controls are native windows: QT_USE_NATIVE_WINDOWS).
# Sets STATE and SLOTS.
whole() {
    local fx fy fw fh cx cy cw ch id w h x y
    xprop -id "$BAR" _NET_FRAME_EXTENTS 2> /dev/null | grep -q '=' || return 1
    read -r fx fy fw fh < <(frame_geometry "$BAR")
    STATE="frame ${fw}x$fh+$fx+$fy"
    [ "$fy" = 1 ] && [ $((fy + fh)) -le "$SCREEN_H" ] || return 1
    cx=$(xwininfo -id "$BAR" | awk '/Absolute upper-left X/ {print $4}')
    cy=$(xwininfo -id "$BAR" | awk '/Absolute upper-left Y/ {print $4}')
    cw=$(xwininfo -id "$BAR" | awk '/Width:/ {print $2}')
    ch=$(xwininfo -id "$BAR" | awk '/Height:/ {print $2}')
    STATE="$STATE, client ${cw}x$ch+$cx+$cy"
    SLOTS=0
    while read -r id w h x y; do
        if [ "$x" -lt "$cx" ] || [ "$y" -lt "$cy" ] || [ $((x + w)) -gt $((cx + cw)) ] \
            || [ $((y + h)) -gt $((cy + ch)) ]; then
            # A hidden window shows nothing.
            xwininfo -id "$id" 2> /dev/null | grep -q IsViewable || continue
            STATE="$STATE, a ${w}x$h control at $x,$y is cut off"
            return 1
        fi
        [ "$w $h" = "38 38" ] && SLOTS=$((SLOTS + 1))
    done < <(children)
    [ "$SLOTS" -gt 0 ]
}

# windows: the program's windows, for the test's log.
windows() {
    local w
    for w in $(xdotool search --pid "$APP_PID" 2> /dev/null); do
        echo "window $w [$(xdotool getwindowname "$w" 2> /dev/null)]" \
            "$(xwininfo -id "$w" 2> /dev/null | grep -E 'Map State|geometry' | tr -s ' ' | tr '\n' ' ')" \
            "$(xprop -id "$w" _NET_WM_WINDOW_TYPE WM_CLASS 2> /dev/null | tr '\n' ' ')" >&2
    done
    echo "bar: $BAR; window manager: $(wmctrl -m 2> /dev/null | sed -n 1p)" >&2
}
