#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: startup feedback of the real program. A slot's program and a
# document opened through its associated program get a startup id in their
# environment; the X server carries the "new:" message with that id, the
# name, the screen, the program and the icon where known; the pointer over
# the bar is busy until the program shows a window with that id, or until the
# timeout, after which the bar sends "remove:" for a program that never
# answered.
# Usage: startup.sh PROGRAM XPROBE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
XPROBE=$2

start_x 1024 768
bar_home "ProgClick0=silent,,0,$WORK/,Silent Tool,0" \
    "ProgClick1=notes.txt,,0,$WORK/,Notes,0" \
    "ProgClick2=quiet,$WORK/quiet.desktop,0,$WORK/,Quiet,0" \
    "ProgClick3=classy,$WORK/classy.desktop,0,$WORK/,Classy,0"
unset DESKTOP_STARTUP_ID
mkdir -p "$WORK/bin" "$XDG_DATA_HOME/applications"
# silent records its startup id and never shows a window.
stub silent <<SH
echo \$\$ > "$WORK/silent.pid"
printf '%s' "\$DESKTOP_STARTUP_ID" > "$WORK/silent.id"
exec sleep 60
SH
# viewer records its id and shows a window that carries it.
stub viewer <<SH
printf '%s' "\$DESKTOP_STARTUP_ID" > "$WORK/viewer.id"
exec "$XPROBE" window viewer
SH
# quiet and classy record their id, or "unset".
for name in quiet classy; do
    stub "$name" <<SH
echo \$\$ > "$WORK/$name.pid"
printf '%s' "\${DESKTOP_STARTUP_ID-unset}" > "$WORK/$name.id"
exec sleep 60
SH
done
export PATH="$WORK/bin:$PATH"
cat > "$XDG_DATA_HOME/applications/quorv-viewer.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Viewer
Icon=quorv-viewer-icon
Exec=$WORK/bin/viewer %f
MimeType=text/plain;
ENTRY
cat > "$WORK/quiet.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Quiet
Exec=quiet
StartupNotify=false
ENTRY
cat > "$WORK/classy.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Classy
Exec=classy %U
StartupNotify=true
StartupWMClass=Classy-Window
ENTRY
printf '[Default Applications]\ntext/plain=quorv-viewer.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"
echo notes > "$WORK/notes.txt"
# The items made from entries keep them as their icon files; their icons.
convert -size 32x32 xc:'#2050c0' "$CONF/qicon2.ico"
convert -size 32x32 xc:'#20c050' "$CONF/qicon3.ico"

"$XPROBE" startup-watch > "$WORK/startup.log" & WATCH_PID=$!
wait_for 10 grep -qx ready "$WORK/startup.log" || fail "the startup watch did not start"
start_bar

# new_message ID: sets NEW to the "new:" message for ID.
new_message() { NEW=$(grep '^new: ' "$WORK/startup.log" | grep -F " ID=$1" | sed -n 1p); [ -n "$NEW" ]; }
removed() { grep -qxF "remove: ID=$1" "$WORK/startup.log"; }
pointer() { "$XPROBE" cursor; }
busy() { [ "$(pointer)" != "$ARROW" ]; }
arrow() { [ "$(pointer)" = "$ARROW" ]; }
# has FIELD: the new message has FIELD (KEY=VALUE as sent).
has() { grep -qF " $1" <<<" ${NEW#new:}" || fail "no $1 in: $NEW"; }

# Slot 0 (panel at 6,0, 38 x 38): a program that never answers.
xdotool mousemove --window "$BAR" 20 20
wait_for 5 sh -c "\"$XPROBE\" cursor" || fail "no pointer shape"
ARROW=$(pointer)
xdotool click 1
wait_for 10 test -s "$WORK/silent.id" || fail "the slot started nothing"
ID=$(cat "$WORK/silent.id")
[[ "$ID" == quorvell-silent-*_TIME* ]] || fail "not a startup id: '$ID'"
wait_for 10 new_message "$ID" || fail "no new: message for $ID: $(cat "$WORK/startup.log")"
has 'NAME="Silent Tool"'
has SCREEN=0
has BIN=silent
pass "the program got $ID in its environment and the X server the message: $NEW"
wait_for 5 busy || fail "the pointer over the bar is not busy"
pass "the pointer over the bar is busy"
wait_for 15 removed "$ID" || fail "no remove: for a program that never answered"
wait_for 5 arrow || fail "the pointer stayed busy after the timeout"
pass "remove: after the timeout, and the pointer is an arrow again"

# Slot 1 (top 39): a document, opened by its associated program, which
# shows a window with the id.
xdotool mousemove --window "$BAR" 20 59 click 1
wait_for 10 test -s "$WORK/viewer.id" || fail "the document's program did not start"
ID=$(cat "$WORK/viewer.id")
wait_for 10 new_message "$ID" || fail "no new: message for the document: $(cat "$WORK/startup.log")"
has NAME=Notes
has BIN=viewer
has ICON=quorv-viewer-icon
pass "the document's program got $ID and the message: $NEW"
viewer() { [ -n "$(xdotool search --onlyvisible --name '^viewer$' 2> /dev/null)" ]; }
wait_for 10 viewer || fail "the viewer showed no window"
# Well before the timeout: the window ended the busy time.
wait_for 3 removed "$ID" || fail "no remove: once the program showed its window"
wait_for 3 arrow || fail "the pointer stayed busy after the window showed"
pass "the program's window ended the busy pointer"
# Slot 2 (top 78): an item made from an entry with StartupNotify=false.
xdotool mousemove --window "$BAR" 20 98 click 1
wait_for 10 test -e "$WORK/quiet.id" || fail "the slot started nothing"
[ "$(cat "$WORK/quiet.id")" = unset ] || fail "the program got a startup id: $(cat "$WORK/quiet.id")"
holds 1.5 arrow || fail "the pointer became busy for a program that takes no part"
! grep -q '^new: .*NAME=Quiet' "$WORK/startup.log" || fail "a new: message: $(grep NAME=Quiet "$WORK/startup.log")"
pass "StartupNotify=false: no startup id, no new: message, no busy pointer"

# Slot 3 (top 117): an item made from an entry with StartupWMClass.
xdotool mousemove --window "$BAR" 20 137 click 1
wait_for 10 test -s "$WORK/classy.id" || fail "the slot started nothing"
ID=$(cat "$WORK/classy.id")
[[ "$ID" == quorvell-classy-*_TIME* ]] || fail "not a startup id: '$ID'"
wait_for 10 new_message "$ID" || fail "no new: message for $ID: $(cat "$WORK/startup.log")"
has WMCLASS=Classy-Window
has NAME=Classy
pass "StartupWMClass goes into the message: $NEW"

kill "$WATCH_PID"
kill "$(cat "$WORK/silent.pid")" 2> /dev/null || true
for name in quiet classy; do
    kill "$(cat "$WORK/$name.pid")" 2> /dev/null || true
done
