#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: theme icons under a bare window manager, where no desktop sets
# an icon theme. A program whose desktop entry names a theme icon gets that
# icon from an installed theme: the user's GTK setting when there is one, else
# Adwaita, ahead of hicolor.
# Usage: theme.sh PROGRAM
. "$(dirname "$0")/lib.sh"
PROGRAM=$1

start_x 1024 768
new_home
bare_xdg
mkdir -p "$WORK/bin" "$WORK/share/applications"
export PATH="$WORK/bin:/usr/bin:/bin"
stub qvfm <<< 'exit 0'
cat > "$WORK/share/applications/pcmanfm.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=File Manager
Exec=qvfm %U
Icon=system-file-manager
ENTRY
# theme NAME COLOUR: an installed theme whose file-manager icon is one colour.
theme() {
    local dir="$WORK/share/icons/$1"
    mkdir -p "$dir/32x32/apps"
    printf '[Icon Theme]\nName=%s\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n' \
        "$1" > "$dir/index.theme"
    convert -size 32x32 "xc:$2" "$dir/32x32/apps/system-file-manager.png"
}
mkdir -p "$WORK/share/icons/hicolor"
printf '[Icon Theme]\nName=Hicolor\nDirectories=\n' > "$WORK/share/icons/hicolor/index.theme"
theme Adwaita red
theme QvUserTheme blue

# stored_colour SLOT: the colour of the middle of the slot's icon file.
stored_colour() { convert "$CONF/qicon$1.ico[0]" -alpha off -format '%[pixel:p{16,16}]' info:; }
# store_icon SLOT: the Properties dialog of slot SLOT stores the program's
# item, with its icon.
store_icon() {
    local top=$((20 + 39 * $1))
    xdotool mousemove --window "$BAR" 20 "$top" click 3
    wait_for 10 has_window Properties || fail "no Properties dialog"
    PROPS=$(window_named Properties)
    xdotool windowactivate --sync "$PROPS" 2> /dev/null || true
    wait_for 10 focused "$PROPS" || fail "the Properties dialog did not take the focus"
    xdotool type --delay 20 "FM"
    xdotool key Tab
    xdotool type --delay 20 "qvfm"
    xdotool key Return
    wait_for 10 gone "$PROPS" || fail "Enter did not close the dialog"
    wait_for 10 test -s "$CONF/qicon$1.ico" || fail "no icon file for slot $1"
}
start_bar() {
    "$PROGRAM" & APP_PID=$!
    wait_for 15 find_bar || fail "the bar did not show"
    wait_for 10 bar_at 1 || fail "bar not at the left edge: ${BAR_FRAME:-no frame}"
}
stop_bar() {
    kill -TERM "$APP_PID"
    ended 10 || fail "the program did not end"
}

printf '[Quorvell]\nBarOnLeft=1\nIconDir=%s/\n' "$CONF" > "$CONF/quorv.ini"
start_bar
store_icon 0
[ "$(stored_colour 0)" = "srgb(255,0,0)" ] || fail "the icon is not Adwaita's: $(stored_colour 0)"
pass "without a desktop's theme the entry's icon came from Adwaita"
stop_bar

mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-icon-theme-name = QvUserTheme\n' > "$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
start_bar
store_icon 1
[ "$(stored_colour 1)" = "srgb(0,0,255)" ] || fail "the icon is not the user's theme's: $(stored_colour 1)"
pass "the user's GTK icon theme came first"
stop_bar
