#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: a real drag of a desktop entry from another program onto a slot
# of the real program under Xvfb. The drop opens the Properties dialog filled
# in from the entry (its name in the user's language, Exec without field
# codes, Path, the theme icon), Enter stores the item with its icon, and a left
# click then starts it. DROP_SCREENSHOT=FILE saves the filled-in dialog.
# Usage: drop.sh PROGRAM DRAGSOURCE
. "$(dirname "$0")/lib.sh"
PROGRAM=$1
DRAGSOURCE=$2

start_x 1024 768
new_home
mkdir -p "$WORK/bin" "$WORK/apps" "$WORK/run"
cat > "$WORK/bin/mark" <<SH
#!/bin/sh
echo "\$(pwd) \$@" > "$WORK/marked"
SH
chmod +x "$WORK/bin/mark"
export PATH="$WORK/bin:$PATH"
# An icon theme of the user's with the entry's icon.
mkdir -p "$HOME/.icons/hicolor/32x32/apps"
printf '[Icon Theme]\nName=hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n' \
    > "$HOME/.icons/hicolor/index.theme"
convert -size 32x32 xc:'#e0b020' -fill '#2050c0' -draw 'rectangle 6,6 25,25' \
    "$HOME/.icons/hicolor/32x32/apps/quorv-writer.png"
ENTRY="$WORK/apps/writer.desktop"
cat > "$ENTRY" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Writer
Name[de]=Schreiber
Exec=mark --new %U --title %c %k
Path=$WORK/run
Icon=quorv-writer
DESKTOP
cat > "$CONF/quorv.ini" <<INI
[Quorvell]
BarOnLeft=1
IconDir=$CONF/
INI

LC_MESSAGES=de_DE.UTF-8 "$PROGRAM" & APP_PID=$!
wait_for 15 find_bar || fail "the bar did not show"
wait_for 10 bar_at 1 || fail "the bar was not placed: ${BAR_FRAME:-no frame}"

"$DRAGSOURCE" "$ENTRY" "$WORK/bin/mark" > "$WORK/source.log" 2>&1 & SOURCE_PID=$!
trap 'kill $SOURCE_PID 2> /dev/null || true; cleanup' EXIT
source_window() { xdotool search --onlyvisible --pid "$SOURCE_PID" 2> /dev/null | sed -n 1p; }
wait_for 15 sh -c "xdotool search --onlyvisible --pid $SOURCE_PID" || fail "the drag source did not show"
SOURCE=$(source_window)
xdotool windowmove --sync "$SOURCE" 500 300 2> /dev/null || true

# Press in the source, carry the pointer onto slot 1 (top 39) in steps, as a
# hand does, and let go there.
xdotool mousemove --sync --window "$SOURCE" 60 60
xdotool mousedown 1
read -r bx by < <(xdotool getwindowgeometry "$BAR" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((560 + (bx + 20 - 560) * step / 8)) $((360 + (by + 58 - 360) * step / 8))
    sleep 0.05
done
xdotool mousemove --window "$BAR" 20 58
sleep 0.2
xdotool mouseup 1
wait_for 10 grep -q '^dropped' "$WORK/source.log" || fail "the drag did not end: $(cat "$WORK/source.log")"
grep -qx 'dropped [12]' "$WORK/source.log" || fail "the slot did not take the drop: $(cat "$WORK/source.log")"
pass "the slot took the dropped desktop entry"

wait_for 10 has_window Properties || fail "the drop opened no Properties dialog"
PROPS=$(window_named Properties)
xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
pass "the drop opened the Properties dialog"
if [ -n "${DROP_SCREENSHOT:-}" ]; then
    sleep 0.5
    read -r px py pw ph < <(frame_geometry "$PROPS")
    import -window root -crop "${pw}x${ph}+${px}+${py}" +repage "$DROP_SCREENSHOT"
fi

xdotool key Return
wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
wait_for 10 grep -q '^ProgClick1=' "$CONF/quorv.ini" || fail "the item was not stored"
grep -qx "ProgClick1=mark --new --title,$ENTRY,0,$WORK/run,Schreiber,0" "$CONF/quorv.ini" \
    || fail "stored item: $(grep ProgClick1 "$CONF/quorv.ini")"
[ -s "$CONF/qicon1.ico" ] || fail "no icon file qicon1.ico"
pass "Enter stored the filled-in item with its icon"

xdotool mousemove --window "$BAR" 20 58 click 1
wait_for 10 test -s "$WORK/marked" || fail "the left click started nothing"
[ "$(cat "$WORK/marked")" = "$WORK/run --new --title" ] || fail "started: $(cat "$WORK/marked")"
pass "a left click starts the dropped entry's command in its Path"

wmctrl -i -c "$BAR"
ended 10 || fail "the bar did not close"
