#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A test's own desktop: HOME, every XDG folder and the desktop variables point
# at a folder of the test's, so that what else the machine has installed (file
# managers, terminals, icon themes, another desktop's applications and
# settings) changes no result.
#
# XDG_DATA_DIRS is the system minimum that the tests may rely on: the shared
# MIME database and the hicolor icon theme, linked from /usr/share. No
# application entries, no other icon theme, no system XDG configuration.
#
#   source hermetic.sh; hermetic_env ROOT    in a test script
#   hermetic.sh ROOT COMMAND [ARGS...]       runs COMMAND in that environment

hermetic_env() {
    local root=$1
    mkdir -p "$root"
    root=$(cd "$root" && pwd)
    export HOME="$root"
    export XDG_CONFIG_HOME="$root/.config"
    export XDG_DATA_HOME="$root/.local/share"
    export XDG_CACHE_HOME="$root/.cache"
    export XDG_STATE_HOME="$root/.local/state"
    export XDG_RUNTIME_DIR="$root/.run"
    export XDG_CONFIG_DIRS="$root/.system/etc/xdg"
    export XDG_DATA_DIRS="$root/.system/share"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
        "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS/icons"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    local shared
    for shared in mime icons/hicolor; do
        if [ -e "/usr/share/$shared" ] && [ ! -e "$XDG_DATA_DIRS/$shared" ]; then
            ln -sfn "/usr/share/$shared" "$XDG_DATA_DIRS/$shared"
        fi
    done
    # No desktop session: its platform theme, icon theme and associations stay out.
    unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE \
        KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID \
        WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME GTK2_RC_FILES \
        GTK_RC_FILES QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
        BROWSER TERMINAL
    # GIO stays local: no virtual-file-system daemons, no FUSE mount in the
    # runtime folder (a desktop's gvfs would start them for the rig's programs).
    export GIO_USE_VFS=local GVFS_DISABLE_FUSE=1
    # One locale for everything; a test may still set one category.
    unset LC_ALL LANGUAGE LC_CTYPE LC_MESSAGES LC_COLLATE LC_NUMERIC LC_TIME LC_MONETARY \
        LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION
    export LANG=C.UTF-8
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -ge 2 ] || { echo "usage: $0 ROOT COMMAND [ARGS...]" >&2; exit 2; }
    root=$1; shift
    hermetic_env "$root"
    exec "$@"
fi
