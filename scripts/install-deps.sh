#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that Quorvell needs, when they are missing.
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   that, plus what the tests, fuzzing and benchmarks need
#   scripts/install-deps.sh bench  that, plus the peer programs that bench/goals.sh compares with
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config
    libxcb1-dev libxcb-randr0-dev libxcb-xinerama0-dev qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins
    libqscintilla2-qt6-dev
    qt6-wayland
    fonts-liberation2 xdg-utils shared-mime-info hicolor-icon-theme adwaita-icon-theme
    xvfb x11-utils imagemagick openbox
)
test_packages=(
    xdotool openbox wmctrl poppler-utils
    weston
    clang libclang-rt-14-dev libbenchmark-dev clang-format clang-tidy
    binutils-mingw-w64-x86-64 procps sed python3
    desktop-file-utils appstream dpkg-dev lintian
    x11-xserver-utils libxcb-xfixes0-dev libxtst-dev xserver-xephyr xclip
    fluxbox icewm xfwm4 metacity marco mate-settings-daemon-common kwin-x11
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
)
bench_packages=(
    l3afpad geany
)

wanted=("${run_packages[@]}")
case "${1:-run}" in
test) wanted+=("${test_packages[@]}") ;;
bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Another install (a desktop's updater, a second terminal) holds the package
# manager's locks: wait for it instead of failing. apt-get install waits on the
# dpkg lock itself with Lock::Timeout; apt-get update fails at once on the
# lists lock, so every step is retried while its failure is a held lock.
# APT_LOCK_WAIT sets the longest wait in seconds.
lock_wait=${APT_LOCK_WAIT:-900}
apt_get() {
    local deadline=$((SECONDS + lock_wait)) log rc told=""
    log=$(mktemp)
    while :; do
        rc=0
        $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 "$@" 2> "$log" || rc=$?
        if [ "$rc" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$log" \
            || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$log" >&2
            rm -f "$log"
            return "$rc"
        fi
        if [ -z "$told" ]; then
            echo "Another program is installing packages; waiting for it to finish (at most ${lock_wait}s)..." >&2
            told=1
        fi
        sleep 3
    done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
