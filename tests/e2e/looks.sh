#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: how controls look, read from the screen's pixels. In the
# Properties dialog the disabled Browse button is drawn disabled (grey text)
# beside the enabled ones (black text), and the Help button's glyph is a
# question mark in a blue disc, nothing red.
# Usage: looks.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
bar_home
bare_xdg

start_bar

# The Properties dialog of slot 0; the focus in Name leaves Browse disabled.
xdotool mousemove --window "$BAR" 20 20 click 3
wait_for 10 has_window Properties || fail "no Properties dialog"
PROPS=$(window_named Properties)
xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
# Drawn once it has the focus: the Name field shows its caret.
painted() { import -window "$PROPS" "$WORK/props.png" && [ "$(darkest 16x20+18+27)" != 1 ]; }
# darkest AREA: the darkest grey (0 black to 1 white) in AREA of the picture.
darkest() { convert "$WORK/props.png" -crop "$1" -colorspace gray -format '%[fx:minima]' info:; }
# share AREA TEST: the share of the pixels in AREA that pass TEST.
share() { convert "$WORK/props.png" -crop "$1" -fx "$2 ? 1 : 0" -format '%[fx:mean]' info:; }
wait_for 10 painted || fail "the Properties dialog was not drawn"
[ -z "${SHOTS_DIR:-}" ] || import -window root "$SHOTS_DIR/properties-disabled-browse.png"

# Inside the buttons' frames: Browse 304, 16, 81 x 33; Change Icon 16, 200,
# 105 x 33.
browse=$(darkest 73x25+308+20)
change=$(darkest 97x25+20+204)
awk -v b="$browse" -v c="$change" 'BEGIN { exit !(b > 0.4 && c < 0.2) }' \
    || fail "disabled Browse drawn like an enabled button: darkest $browse, Change Icon's $change"
pass "the disabled Browse is drawn grey (darkest $browse), the enabled Change Icon black ($change)"

# The Help button: 128, 240, 81 x 33.
help=73x25+132+244
blue=$(share "$help" '(b > 0.6 && r < 0.35 && g < 0.6)')
red=$(share "$help" '(r > 0.6 && g < 0.35 && b < 0.35)')
awk -v blue="$blue" -v red="$red" 'BEGIN { exit !(blue > 0.03 && red == 0) }' \
    || fail "the Help glyph: blue share $blue, red share $red"
pass "the Help glyph is a blue disc (share $blue), nothing red"

xdotool key Escape
wait_for 10 gone "$PROPS" || fail "Esc did not close the dialog"
kill -TERM "$APP_PID"
ended 10 || fail "the program did not end"
