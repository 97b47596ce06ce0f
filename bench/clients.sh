#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What other X clients can make the whole program spend: the figures of the
# end-to-end tests of hostile clients, each under an Xvfb and openbox of its
# own, as a table. xprobe is built with the tests (QUORV_TESTS=ON).
# Usage: bench/clients.sh [PROGRAM] [XPROBE]
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM=${1:-build/bin/quorvell}
XPROBE=${2:-build/bin/xprobe}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

for test in startflood clientlist silentdrag; do
    echo "running tests/e2e/$test.sh" >&2
    tests/e2e/$test.sh "$PROGRAM" "$XPROBE" > "$WORK/$test.log" 2>&1 \
        || { cat "$WORK/$test.log" >&2; echo "tests/e2e/$test.sh failed" >&2; exit 1; }
done
figure() { grep -E "$2" "$WORK/$1.log" | sed -n 1p; }
echo "| what | figure |"
echo "|---|---|"
echo "| a million unfinished startup messages | $(figure startflood '^resident memory') |"
echo "| start with 65,000 windows in _NET_CLIENT_LIST | $(figure clientlist '^start to the bar shown') |"
echo "| memory after that start | $(figure clientlist '^resident memory after') |"
echo "| the list changed 100 times a second | $(figure clientlist '^processor share') |"
echo "| a silent drag: longest move answered | $(figure silentdrag '^longest move') |"
echo "| a silent drag: the drop answered | $(figure silentdrag '^drop ') |"
