#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a build tree installs and packages: `cmake --install` into a
# temporary prefix, the desktop entry and AppStream metadata through their
# validators, the icon sizes, the installed program through an end-to-end test
# and its options without a display, the removal of what was installed, and the
# Debian package that `cpack -G DEB` makes, read back with dpkg-deb and checked
# by lintian.
# Prints a PASS or FAIL line per check and ends "install: N passed, M failed".
#   scripts/check-install.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1

passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
log="$work/log"

# check NAME COMMAND...: runs COMMAND; on failure shows its output.
check() {
    local name=$1; shift
    if "$@" > "$log" 2>&1; then
        echo "PASS: $name"
        passed=$((passed + 1))
    else
        echo "FAIL: $name"
        sed 's/^/    /' "$log"
        failed=$((failed + 1))
    fi
}

# check_shown NAME COMMAND...: as check, and shows the output when it passes too.
check_shown() {
    local before=$failed
    check "$@"
    [ "$failed" -ne "$before" ] || sed 's/^/    /' "$log"
}

finish() {
    echo "install: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

icon_sizes=(16 22 24 32 48 64 128 256 512)

installed_files() {
    local missing=0 f
    for f in bin/quorvell lib*/quorvell/modules/quorvell-editor.so share/applications/quorvell.desktop share/metainfo/*.metainfo.xml \
        share/icons/hicolor/scalable/apps/quorvell.svg share/man/man1/quorvell.1.gz \
        share/doc/quorvell/copyright share/doc/quorvell/changelog.gz; do
        # shellcheck disable=SC2086 # the metainfo name is a pattern
        if ! ls "$prefix"/$f > /dev/null 2>&1; then echo "missing: $f"; missing=1; fi
    done
    [ -x "$prefix/bin/quorvell" ] || { echo "bin/quorvell is not executable"; missing=1; }
    return $missing
}

icon_pngs() {
    local bad=0 size file got
    for size in "${icon_sizes[@]}"; do
        file="$prefix/share/icons/hicolor/${size}x${size}/apps/quorvell.png"
        got=$(identify -format '%m %wx%h' "$file" 2>&1) || got="unreadable: $got"
        if [ "$got" != "PNG ${size}x${size}" ]; then echo "${size}x${size}: $got"; bad=1; fi
    done
    return $bad
}

# The entry starts the installed program and names the installed icon; the
# metadata launches the installed entry.
entry_refers() {
    local entry="$prefix/share/applications/quorvell.desktop" exec icon launchable
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
        "$prefix"/share/metainfo/*.metainfo.xml)
    echo "Exec=$exec Icon=$icon launchable=$launchable"
    [ -x "$prefix/bin/$exec" ] && [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] \
        && [ -f "$prefix/share/applications/$launchable" ]
}

check "cmake --install into a temporary prefix" cmake --install "$build" --prefix "$prefix"
[ "$failed" -eq 0 ] || finish
check "installed files" installed_files
check "icon sizes" icon_pngs
check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/quorvell.desktop"
# With its network checks: the metadata names no address that is not there.
check_shown "appstreamcli validate --pedantic" \
    appstreamcli validate --pedantic "$prefix"/share/metainfo/*.metainfo.xml
check "desktop entry names the installed program and icon" entry_refers
check "installed program under Xvfb (e2e bar test)" tests/e2e/bar.sh "$prefix/bin/quorvell"
# The editor comes from its installed module, found relative to the program.
check "installed program opens its editor (e2e editor test)" tests/e2e/editor.sh "$prefix/bin/quorvell"

# --help and --version answer without a display, and the manual page reads.
options() {
    local out
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quorvell" --help) || return 1
    grep -q '^Usage: quorvell \[--help | --version\]$' <<< "$out" || { echo "$out"; return 1; }
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/quorvell" --version) || return 1
    grep -q '^Quorvell [0-9]' <<< "$out" && grep -q 'GPL-3.0-or-later' <<< "$out" \
        || { echo "$out"; return 1; }
    MANWIDTH=80 man -l "$prefix/share/man/man1/quorvell.1.gz" 2>&1 | grep -q 'EXIT STATUS'
}
check "quorvell --help and --version without a display; the manual page" options

# The removal takes every file and the folders it leaves empty; the shared
# folders stay.
removal() {
    local left
    cmake -D BUILD="$build" -P cmake/Uninstall.cmake > /dev/null || return 1
    left=$(find "$prefix" -mindepth 1 ! -type d; find "$prefix" -mindepth 1 -type d \
        | sed "s|^$prefix/||" | grep -vxE 'bin|share|share/(applications|metainfo|icons|man|man/man1|doc)')
    [ -z "$left" ] || { echo "left behind:"; echo "$left"; return 1; }
}
check "cmake/Uninstall.cmake removes what was installed" removal

# The package.
check "cpack -G DEB" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package"
deb=$(ls "$work"/package/quorvell_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || finish

package_depends() {
    local depends names p bad=0
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    names=$(tr ',|' '\n\n' <<< "$depends" | sed -E 's/^ *//; s/[ (].*//')
    # From the linked libraries, and what the program loads at run time.
    for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libxcb1 \
        libqscintilla2-qt6-15 libqt6svg6 fonts-liberation2 xdg-utils; do
        grep -qxF "$p" <<< "$names" || { echo "no $p"; bad=1; }
    done
    # The X11 platform plugin is in libqt6gui6; this package holds others.
    if grep -qxF qt6-qpa-plugins <<< "$names"; then echo "qt6-qpa-plugins is not used"; bad=1; fi
    return $bad
}

package_files() {
    local listing f bad=0 size
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for f in ./usr/bin/quorvell ./usr/share/applications/quorvell.desktop \
        ./usr/share/icons/hicolor/scalable/apps/quorvell.svg ./usr/share/man/man1/quorvell.1.gz \
        ./usr/share/doc/quorvell/copyright ./usr/share/doc/quorvell/changelog.gz; do
        grep -qxF "$f" <<< "$listing" || { echo "missing: $f"; bad=1; }
    done
    for size in "${icon_sizes[@]}"; do
        f="./usr/share/icons/hicolor/${size}x${size}/apps/quorvell.png"
        grep -qxF "$f" <<< "$listing" || { echo "missing: $f"; bad=1; }
    done
    grep -qE '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<< "$listing" || { echo "no metainfo"; bad=1; }
    grep -qE '^\./usr/lib/(.+/)?quorvell/modules/quorvell-editor\.so$' <<< "$listing" \
        || { echo "no editor module"; bad=1; }
    return $bad
}

package_metadata() {
    local f
    for f in Package Version Architecture Maintainer Description; do
        [ -n "$(dpkg-deb -f "$deb" "$f")" ] || { echo "no $f"; return 1; }
    done
    dpkg-deb -f "$deb" Package Version Architecture
}

# No error and no warning; the rest of what lintian says is shown.
package_lintian() {
    local out
    out=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges')
    echo "lintian --pedantic --display-info: ${out:-no tags}"
    ! grep -qE '^[EW]: ' <<< "$out"
}

check "package Depends" package_depends
check_shown "lintian" package_lintian
check "package files" package_files
check "package control fields" package_metadata
finish
