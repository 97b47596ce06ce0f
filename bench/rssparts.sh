#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where the resident memory of the bar goes: each mapping's resident size 2 s
# after the start, for the program with 30 items, the bar's window alone
# (bench_goals bar), a Qt window with one label and an empty Qt window, and
# the program's difference to the empty
# window, largest first. Libraries and files by name; the font files and the
# font caches summed, and each font file ("font: FILE", within the sum) too.
# Builds and installs nothing (see bench/README.md).
# Usage: bench/rssparts.sh [ITEMS]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
ITEMS=${1:-30}
BIN=${QUORV_BENCH_BIN:-build/bin}

for program in quorvell bench_goals emptywindow; do
    [ -x "$BIN/$program" ] || { echo "rssparts.sh: missing $BIN/$program (see bench/README.md)" >&2; exit 2; }
done

BENCH_NAME=rssparts
. bench/lib.sh

QT_QPA_PLATFORM=offscreen run 60 "$BIN/bench_goals" home "$WORK/home" "$ITEMS" > /dev/null

# parts NAME COMMAND...: "NAME KIB PART" lines of the command's mappings, 2 s after its start.
parts() {
    local name=$1
    shift
    "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep 2
    kill -0 "$pid" 2> /dev/null || { log "$* ended early"; exit 1; }
    awk -v name="$name" '
        /^[0-9a-f]+-[0-9a-f]+ / { part = $6 == "" ? "[anonymous]" : $6; face = ""
                                  if (part ~ /^\/usr\/share\/fonts\//) {
                                      face = part; sub(/.*\//, "font: ", face); part = "(font-files)"
                                  }
                                  else if (part ~ /fontconfig\/.*\.cache-/) part = "(font-caches)"
                                  else if (part ~ /\/build\/bin\//) part = "(the-program)"
                                  else sub(/.*\//, "", part) }
        /^Rss:/ { kib[part] += $2; if (face != "") kib[face] += $2 }
        END { for (p in kib) printf "%s %d %s\n", name, kib[p], p }' "/proc/$pid/smaps"
    kill "$pid"
    wait "$pid" 2> /dev/null || true
}

{
    parts empty "$BIN/emptywindow"
    XDG_CONFIG_HOME=$WORK/home parts program "$BIN/quorvell"
    parts bar "$BIN/bench_goals" bar "$WORK/home"
    parts label "$BIN/emptywindow" --label
} > "$WORK/parts"

awk '
    { part = substr($0, index($0, $3)); kib[part, $1] = $2; parts[part] = 1
      if (part !~ /^font: /) total[$1] += $2 }
    END {
        printf "| part | program, %d items | bar alone | Qt window with a label | empty Qt window | program less empty |\n", items
        print "|---|---|---|---|---|---|"
        for (p in parts) {
            d = kib[p, "program"] - kib[p, "empty"]
            if (d > 20 || d < -20 || kib[p, "bar"] - kib[p, "empty"] > 20)
                printf "| %s | %.2f | %.2f | %.2f | %.2f | %+.2f |\n", p, kib[p, "program"] / 1024,
                       kib[p, "bar"] / 1024, kib[p, "label"] / 1024, kib[p, "empty"] / 1024,
                       d / 1024 | "sort -t\"|\" -k7 -g -r"
        }
        close("sort -t\"|\" -k7 -g -r")
        printf "| all (MiB) | %.2f | %.2f | %.2f | %.2f | %+.2f |\n", total["program"] / 1024,
               total["bar"] / 1024, total["label"] / 1024, total["empty"] / 1024,
               (total["program"] - total["empty"]) / 1024
        printf "| ratio to the empty window | %.2fx | %.2fx | %.2fx | 1x | |\n",
               total["program"] / total["empty"], total["bar"] / total["empty"], total["label"] / total["empty"]
    }' items="$ITEMS" "$WORK/parts"
