#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a build tree installs and packages: `cmake --install` into a
# temporary prefix, the desktop entry and AppStream metadata through their
# validators, the icon sizes, the installed program through an end-to-end test,
# and the Debian package that `cpack -G DEB` makes, read back with dpkg-deb.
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

finish() {
    echo "install: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

icon_sizes=(16 22 24 32 48 64 128 256 512)

installed_files() {
    local missing=0 f
    for f in bin/quorvell share/applications/quorvell.desktop share/metainfo/*.metainfo.xml \
        share/icons/hicolor/scalable/apps/quorvell.svg; do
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
check "appstreamcli validate --pedantic" \
    appstreamcli validate --pedantic --no-net "$prefix"/share/metainfo/*.metainfo.xml
check "desktop entry names the installed program and icon" entry_refers
check "installed program under Xvfb (e2e bar test)" tests/e2e/bar.sh "$prefix/bin/quorvell"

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
        qt6-qpa-plugins libqt6svg6 fonts-liberation2 xdg-utils; do
        grep -qxF "$p" <<< "$names" || { echo "no $p"; bad=1; }
    done
    return $bad
}

package_files() {
    local listing f bad=0 size
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for f in ./usr/bin/quorvell ./usr/share/applications/quorvell.desktop \
        ./usr/share/icons/hicolor/scalable/apps/quorvell.svg; do
        grep -qxF "$f" <<< "$listing" || { echo "missing: $f"; bad=1; }
    done
    for size in "${icon_sizes[@]}"; do
        f="./usr/share/icons/hicolor/${size}x${size}/apps/quorvell.png"
        grep -qxF "$f" <<< "$listing" || { echo "missing: $f"; bad=1; }
    done
    grep -qE '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<< "$listing" || { echo "no metainfo"; bad=1; }
    return $bad
}

package_metadata() {
    local f
    for f in Package Version Architecture Maintainer Description; do
        [ -n "$(dpkg-deb -f "$deb" "$f")" ] || { echo "no $f"; return 1; }
    done
    dpkg-deb -f "$deb" Package Version Architecture
}

check "package Depends" package_depends
check "package files" package_files
check "package control fields" package_metadata
finish
