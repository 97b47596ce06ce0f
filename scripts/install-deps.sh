#!/usr/bin/env bash
# Installs the Debian packages that Quorvell needs, when they are missing.
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   that, plus what the tests, fuzzing and benchmarks need
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config
    libxcb1-dev qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-image-formats-plugins qt6-qpa-plugins
    fonts-liberation2 xdg-utils shared-mime-info hicolor-icon-theme adwaita-icon-theme
    xvfb x11-utils imagemagick openbox
)
test_packages=(
    xdotool openbox wmctrl poppler-utils
    clang libclang-rt-14-dev libbenchmark-dev
    binutils-mingw-w64-x86-64 procps sed
)

wanted=("${run_packages[@]}")
[ "${1:-run}" = test ] && wanted+=("${test_packages[@]}")

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
