#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the tree against the project's .clang-format and .clang-tidy:
#   scripts/check-style.sh format         every C++ file formatted
#   scripts/check-style.sh tidy BUILDDIR  clang-tidy clean on src/ (needs the
#                                         build tree's compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
format)
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    echo "format: clean"
    ;;
tidy)
    build=${2:?build directory}
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    git ls-files -z 'src/*.cpp' \
        | xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
            > "$log" 2>/dev/null || { grep -A3 -E 'warning:|error:' "$log"; exit 1; }
    echo "tidy: clean"
    ;;
*)
    echo "usage: $0 format | tidy BUILDDIR" >&2
    exit 2
    ;;
esac
