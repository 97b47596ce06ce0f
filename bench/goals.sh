#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The performance goals, each measured beside its reference in one run, on an
# own Xvfb with openbox; prints a table of the medians and their ratios.
# Builds nothing: expects build/bin/{quorvell,bench_goals,emptywindow,mapwatch}
# (scripts/build.sh build), and build/bin/keywatch for rows 9b and 9c. Installs
# nothing: see bench/README.md for what it needs (geany, for the references of
# rows 9b and 11, is optional: without it those rows have none).
# Usage: bench/goals.sh [--startup] [RUNS]   (RUNS whole-program runs per figure, default 5)
#   --startup measures only the start-up rows (2a, 2b, 2d, 2e, 3a to 3d).
#   QUORV_OPEN_REFERENCE=PROGRAM also times the first openings (rows 12) of
#   PROGRAM, another build of the program, beside this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
STARTUP_ONLY=''
if [ "${1:-}" = --startup ]; then STARTUP_ONLY=yes; shift; fi
RUNS=${1:-5}
BIN=${QUORV_BENCH_BIN:-build/bin}

missing=()
for tool in Xvfb openbox xprop l3afpad sed timeout; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
for program in quorvell bench_goals emptywindow mapwatch openwatch; do
    [ -x "$BIN/$program" ] || missing+=("$BIN/$program")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "goals.sh: missing ${missing[*]} (see bench/README.md)" >&2
    exit 2
fi

BENCH_NAME=goals
. bench/lib.sh

log "making the files"
for items in 30 1000 100000; do
    QT_QPA_PLATFORM=offscreen run 60 "$BIN/bench_goals" home "$WORK/home$items" "$items" > /dev/null
done
if [ -z "$STARTUP_ONLY" ]; then
TEXT=$WORK/text10.txt
run 60 "$BIN/bench_goals" text "$TEXT" $((10 << 20)) 100000 > /dev/null
TEXT_BYTES=$(stat -c %s "$TEXT")
MATCHES=$(grep -o needle "$TEXT" | wc -l)
run 60 "$BIN/bench_goals" line "$WORK/line.txt" 5000000 > /dev/null
run 120 "$BIN/bench_goals" text "$WORK/text100.txt" $((100 << 20)) 0 > /dev/null
: > "$WORK/empty.txt"

# 1. Scroll click to repaint, in process on the bar.
log "scroll clicks"
click1k=$(run 300 "$BIN/bench_goals" scroll 1000 200 | value click_ms)
click100k=$(run 300 "$BIN/bench_goals" scroll 100000 200 | value click_ms)
fi

# 2, 3. The whole program with 30 and 100,000 items against the empty window,
# run in turn: first map, and resident memory 2 s after the start.
log "start-up, $RUNS runs each"
for r in $(seq "$RUNS"); do
    run 60 "$BIN/mapwatch" --rss-after 2000 "$BIN/emptywindow" > "$WORK/m"
    value map_ms < "$WORK/m" >> "$WORK/empty.map"
    value rss_kib < "$WORK/m" >> "$WORK/empty.rss"
    run 60 "$BIN/mapwatch" --rss-after 2000 "$BIN/emptywindow" --label > "$WORK/m"
    value map_ms < "$WORK/m" >> "$WORK/label.map"
    value rss_kib < "$WORK/m" >> "$WORK/label.rss"
    for items in 30 100000; do
        XDG_CONFIG_HOME=$WORK/home$items run 60 "$BIN/mapwatch" --rss-after 2000 "$BIN/quorvell" > "$WORK/m"
        value map_ms < "$WORK/m" >> "$WORK/q$items.map"
        value rss_kib < "$WORK/m" >> "$WORK/q$items.rss"
    done
done

startupRows() { # the start-up rows of the table
    local q30rss q100krss erss diff
    q30rss=$(m q30.rss) q100krss=$(m q100000.rss) erss=$(m empty.rss)
    diff=$(awk -v a="$q100krss" -v b="$q30rss" 'BEGIN { printf "%+.1f", (a - b) / 1024 }')
    row "2a. memory 2 s after start, 100,000 items (ref. 30)" "$(mib "$q100krss") MiB" "$(mib "$q30rss") MiB" \
        "$diff MiB" "<= +2 MiB" "$(awk -v d="$diff" 'BEGIN { print (d <= 2 ? "yes" : "no") }')"
    ratioRow "2b. memory 2 s after start, 30 items (ref. empty Qt window)" "$(mib "$q30rss")" "$(mib "$erss")" 1.25 MiB
    ratioRow "2d. memory 2 s after start, Qt window with one label (for comparison; ref. empty)" \
        "$(mib "$(m label.rss)")" "$(mib "$erss")" - MiB
    ratioRow "3a. first map, 100,000 items (ref. 30)" "$(round "$(m q100000.map)")" "$(round "$(m q30.map)")" 1.2 ms
    ratioRow "3b. first map, 30 items (ref. empty Qt window)" "$(round "$(m q30.map)")" "$(round "$(m empty.map)")" 1.5 ms
    ratioRow "3c. first map, Qt window with one label (for comparison; ref. empty)" \
        "$(round "$(m label.map)")" "$(round "$(m empty.map)")" - ms
    ratioRow "2e. memory 2 s after start, 30 items (ref. Qt window with one label)" "$(mib "$q30rss")" \
        "$(mib "$(m label.rss)")" 1.10 MiB
    ratioRow "3d. first map, 30 items (ref. Qt window with one label)" "$(round "$(m q30.map)")" \
        "$(round "$(m label.map)")" 1.05 ms
}
if [ -z "$STARTUP_ONLY" ]; then
# 2c. Idle: the context switches of all the bar's threads in 10 s, from 17 s
# to 27 s after the start. The clock ticks every 15 s from the bar's creation,
# each tick within 5 % of its time (Qt's coarse timers), so the first one
# lands between 14.3 s and 15.8 s and the second after 28.5 s; until about
# 3 s the bar still watches where the window manager puts its frame. A thread
# that ends in the window counts one switch, one that starts all of its own.
log "idle wake-ups"
switches() { # PID: "THREAD SWITCHES" of each of its threads so far
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")"
    done
}
XDG_CONFIG_HOME=$WORK/home30 "$BIN/quorvell" > /dev/null 2>&1 &
echo $! > "$WORK/step.pid"
sleep 17
switches "$(cat "$WORK/step.pid")" > "$WORK/idle0"
sleep 10
switches "$(cat "$WORK/step.pid")" > "$WORK/idle1"
idle=$(awk 'NR == FNR { was[$1] = $2; next }
    { n += $2 - ($1 in was ? was[$1] : 0); delete was[$1] }
    END { for (t in was) n++; print n + 0 }' "$WORK/idle0" "$WORK/idle1")
kill "$(cat "$WORK/step.pid")"
wait "$(cat "$WORK/step.pid")" 2> /dev/null || true
: > "$WORK/step.pid"

# 4. The 10 MiB file: View/Edit in process to the text painted, and memory added
# 1 s after; l3afpad as a whole process to its text painted, its memory 1 s
# after, less that of l3afpad with an empty file.
log "10 MiB file in the editor and in l3afpad, $RUNS runs each"
for r in $(seq "$RUNS"); do
    run 120 "$BIN/bench_goals" edit "$TEXT" > "$WORK/m"
    value edit_ms < "$WORK/m" >> "$WORK/edit.ms"
    value rss_added_kib < "$WORK/m" >> "$WORK/edit.rss"
    run 120 "$BIN/mapwatch" --painted --rss-settle 1000 l3afpad "$TEXT" > "$WORK/m"
    value painted_ms < "$WORK/m" >> "$WORK/l3a.ms"
    value rss_kib < "$WORK/m" >> "$WORK/l3a.rss"
    run 60 "$BIN/mapwatch" --rss-settle 1000 l3afpad "$WORK/empty.txt" | value rss_kib >> "$WORK/l3a0.rss"
done

# 5. Replace All in the editor, then saved; sed on the same file. The saved
# file must be sed's output.
log "Replace All and sed, $RUNS runs each"
sed -e 's/needle/pin/g' "$TEXT" > "$WORK/sed.txt"
for r in $(seq "$RUNS"); do
    cp "$TEXT" "$WORK/replaced.txt"
    run 120 "$BIN/bench_goals" replace "$WORK/replaced.txt" needle pin | value replace_ms >> "$WORK/replace.ms"
    cmp -s "$WORK/replaced.txt" "$WORK/sed.txt" || { log "Replace All and sed differ"; exit 1; }
    start=$EPOCHREALTIME
    sed -e 's/needle/pin/g' "$TEXT" > "$WORK/sed2.txt"
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }' >> "$WORK/sed.ms"
done

# 6. Typing at the end of a line of 5 million characters.
log "typing at the end of a 5-million-character line"
keyms=$(run 600 "$BIN/bench_goals" type "$WORK/line.txt" 5 | value key_ms)

# 7. A 100 MiB file, and l3afpad with the same file.
log "a 100 MiB file"
run 300 "$BIN/bench_goals" edit "$WORK/text100.txt" > "$WORK/m"
if grep -q '^refused=' "$WORK/m"; then
    open100="refused"
    log "$(value refused < "$WORK/m")"
else
    open100=$(value edit_ms < "$WORK/m")
fi
l3a100=$(run 300 "$BIN/mapwatch" --painted --timeout 240 l3afpad "$WORK/text100.txt" | value painted_ms)

# 8a. Scroll clicks with 1,000,000 items whose lines are in reverse order (a
# click near the start of the list reads an item from the file's end), beside
# the same with the lines in order.
log "scroll clicks with 1,000,000 items, in order and in reverse order"
click1m=$(run 600 "$BIN/bench_goals" scroll 1000000 200 | value click_ms)
click1mrev=$(run 600 "$BIN/bench_goals" scroll 1000000 200 reverse | value click_ms)

# 8b. Storing one item (item 0, the file's last line) in such a file, beside
# cp and fsync of the same file, run in turn. 8c: reading that item as a click
# does, beside glibc's memmem of its line over the file read in blocks; 8d:
# the first of those reads, which indexes the section for the others.
log "storing one item with 1,000,000 items in reverse order, $RUNS runs each"
QT_QPA_PLATFORM=offscreen run 120 "$BIN/bench_goals" home "$WORK/home1m" 1000000 reverse > /dev/null
INI1M=$WORK/home1m/quorvell/quorv.ini
for r in $(seq "$RUNS"); do
    run 120 "$BIN/bench_goals" store "$WORK/home1m" 1 | value store_ms >> "$WORK/store.ms"
    rm -f "$WORK/copy.ini"
    start=$EPOCHREALTIME
    cp "$INI1M" "$WORK/copy.ini"
    sync "$WORK/copy.ini"
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }' >> "$WORK/cp.ms"
done
rm -f "$WORK/copy.ini"
run 120 "$BIN/bench_goals" read "$WORK/home1m" 21 > "$WORK/m"
read1m=$(value read_ms < "$WORK/m")
firstread1m=$(value first_read_ms < "$WORK/m")
search1m=$(run 120 "$BIN/bench_goals" search "$INI1M" '\nProgClick0=' 21 | value search_ms)

# 9. Find Next (F3) with a match about every line: in process, each press to
# its paint and layout work done, in a 100 MiB and a 1 MiB file. Then, from
# outside, a key press to the PRIMARY selection's change (keywatch; the match
# is selected): the editor, geany's Find Next (Ctrl+G) on the same 100 MiB
# file, and a Qt window whose F3 only sets the selection (what the toolkit
# takes of a press).
log "Find Next, $RUNS runs each"
run 120 "$BIN/bench_goals" text "$WORK/find100.txt" $((100 << 20)) $(((100 << 20) / 64)) > /dev/null
run 60 "$BIN/bench_goals" text "$WORK/find1.txt" $((1 << 20)) $(((1 << 20) / 64)) > /dev/null
for r in $(seq "$RUNS"); do
    run 300 "$BIN/bench_goals" find "$WORK/find1.txt" 50 | value find_ms >> "$WORK/find1.ms"
    run 300 "$BIN/bench_goals" find "$WORK/find100.txt" 50 | value find_ms >> "$WORK/find100.ms"
done
startReady() { # COMMAND...: started in the background until it prints ready=
    "$@" > "$WORK/ready" 2> "$WORK/ready.err" &
    echo $! > "$WORK/step.pid"
    waitFor 120 grep -q '^ready=' "$WORK/ready" || { log "not ready: $*"; cat "$WORK/ready.err" >&2; exit 1; }
}
stopReady() {
    kill "$(cat "$WORK/step.pid")" 2> /dev/null || true
    wait "$(cat "$WORK/step.pid")" 2> /dev/null || true
    : > "$WORK/step.pid"
}
geanyReady() { # FILE: geany with FILE, "needle" found once through its Find dialog
    rm -rf "$WORK/geany"
    mkdir -p "$WORK/geany"
    geany -c "$WORK/geany" -i "$1" > /dev/null 2>&1 &
    echo $! > "$WORK/step.pid"
    local win dialog
    win=$(timeout 120 xdotool search --sync --onlyvisible --name "^$(basename "$1") " | head -1)
    xdotool windowactivate --sync "$win"
    xdotool key ctrl+f
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Find$' | head -1)
    waitFor 20 sh -c "[ \"\$(xdotool getactivewindow)\" = $dialog ]"
    xdotool type needle
    xdotool key Return Escape
    waitFor 20 sh -c "[ \"\$(xdotool getactivewindow)\" = $win ]"
}
# The program under the keys stays in step.pid (for the clean-up), so the
# presses run without run().
pressKeys() { # KEY: keywatch's median of 50 presses
    timeout 60 "$BIN/keywatch" "$1" 50 > "$WORK/keys" 2> "$WORK/keys.err" \
        || { log "keywatch failed"; cat "$WORK/keys.err" >&2; exit 1; }
    value press_ms < "$WORK/keys"
}
keys=''
if [ -x "$BIN/keywatch" ] && command -v xdotool > /dev/null && command -v geany > /dev/null; then
    keys=yes
    for r in $(seq "$RUNS"); do
        startReady "$BIN/bench_goals" findready "$WORK/find100.txt"
        pressKeys F3 >> "$WORK/findkey.ms"
        stopReady
        geanyReady "$WORK/find100.txt"
        pressKeys ctrl+g >> "$WORK/geanykey.ms"
        stopReady
        startReady "$BIN/bench_goals" keyfloor
        pressKeys F3 >> "$WORK/floorkey.ms"
        stopReady
    done
else
    log "rows 9b, 9c need $BIN/keywatch, xdotool and geany"
fi
# 10. The editor left alone with a line of 5 MiB, beside the same with a line
# of a few words: processor time of the whole process in 10 s, the caret
# blinking.
IDLE_RUNS=$((RUNS < 3 ? RUNS : 3))
log "idle editor, $IDLE_RUNS runs each"
run 60 "$BIN/bench_goals" line "$WORK/line5m.txt" $((5 << 20)) > /dev/null
printf 'a line of a few words\n' > "$WORK/line1.txt"
for r in $(seq "$IDLE_RUNS"); do
    run 120 "$BIN/bench_goals" idle "$WORK/line5m.txt" 10 | value cpu_ms >> "$WORK/idle5m.ms"
    run 120 "$BIN/bench_goals" idle "$WORK/line1.txt" 10 | value cpu_ms >> "$WORK/idle1.ms"
done

# 11. Save of the 100 MiB file after one typed character, beside geany doing
# the same (the key and Ctrl+S sent with xdotool, timed from Ctrl+S sent to
# the file replaced) and cp copying the file. Each starts with no dirty
# pages in the system (sync), so that none pays for another's write-back.
geanySave() { # FILE: ms from Ctrl+S to FILE replaced, after one typed x
    local file=$1 win='' inode deadline start
    HOME=$WORK/geanyhome XDG_CONFIG_HOME=$WORK/geanyhome/config \
        geany --new-instance --no-session --no-plugins -c "$WORK/geanyconf" "$file" > /dev/null 2>&1 &
    local pid=$!
    echo "$pid" > "$WORK/step.pid"
    deadline=$((SECONDS + 240))
    while [ -z "$win" ] && [ $SECONDS -lt $deadline ]; do
        win=$(xdotool search --pid "$pid" --onlyvisible --name "$(basename "$file")" 2> /dev/null | head -1) || true
        [ -n "$win" ] || sleep 0.1
    done
    [ -n "$win" ] || { log "geany did not show $file"; return 1; }
    xdotool windowactivate --sync "$win" > /dev/null 2>&1 || true
    xdotool key --clearmodifiers x
    waitFor 120 sh -c "xdotool getwindowname $win | grep -q '^\*'" || { log "geany took no key"; return 1; }
    inode=$(stat -c %i "$file")
    xdotool key --clearmodifiers ctrl+s
    start=$EPOCHREALTIME
    deadline=$((SECONDS + 120))
    while [ "$(stat -c %i "$file")" = "$inode" ] && [ $SECONDS -lt $deadline ]; do :; done
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }'
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    : > "$WORK/step.pid"
}
log "save of 100 MiB after one change, $RUNS runs each"
printf x > "$WORK/saved.expected"
cat "$WORK/text100.txt" >> "$WORK/saved.expected"
for r in $(seq "$RUNS"); do
    cp "$WORK/text100.txt" "$WORK/save.txt"
    sync
    run 300 "$BIN/bench_goals" save "$WORK/save.txt" | value save_ms >> "$WORK/save.ms"
    cmp -s "$WORK/save.txt" "$WORK/saved.expected" || { log "the saved file is not the file with one x"; exit 1; }
    if command -v geany > /dev/null && command -v xdotool > /dev/null; then
        cp "$WORK/text100.txt" "$WORK/geany.txt"
        sync
        geanySave "$WORK/geany.txt" >> "$WORK/geany.ms" || log "geany's save was not timed"
        cmp -s "$WORK/geany.txt" "$WORK/saved.expected" || log "geany's saved file differs from the editor's"
    fi
    rm -f "$WORK/cp.txt"
    sync
    start=$EPOCHREALTIME
    cp "$WORK/text100.txt" "$WORK/cp.txt"
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (e - s) * 1000 }' >> "$WORK/cp.ms"
done

# 12. The first opening of the Control panel, of Properties and of the editor
# (View/Edit with an empty Run box, the panel opened first): from the click to
# the window mapped, a fresh program for each. On the 1300-pixel screen the
# bar has 30 slots and its Control button stands at 1197.
log "first openings, $RUNS runs each"
OPEN_REFERENCE=${QUORV_OPEN_REFERENCE:-}
firstOpenings() { # NAME PROGRAM: appends to NAME.control, NAME.props, NAME.editor
    XDG_CONFIG_HOME=$WORK/home30 run 60 "$BIN/openwatch" "$2" -- "" 25 1206 1 "Quorvell Control" \
        | value step1_ms >> "$WORK/$1.control"
    XDG_CONFIG_HOME=$WORK/home30 run 60 "$BIN/openwatch" "$2" -- "" 20 20 3 Properties \
        | value step1_ms >> "$WORK/$1.props"
    XDG_CONFIG_HOME=$WORK/home30 run 60 "$BIN/openwatch" "$2" -- "" 25 1206 1 "Quorvell Control" \
        "Quorvell Control" 308 260 1 "Scrivlet/W" | value step2_ms >> "$WORK/$1.editor"
}
for r in $(seq "$RUNS"); do
    firstOpenings open "$BIN/quorvell"
    [ -z "$OPEN_REFERENCE" ] || firstOpenings openref "$OPEN_REFERENCE"
done

fi

m() { median < "$WORK/$1"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

row() { # WHAT QUORVELL REFERENCE RATIO GOAL MET
    printf '| %s | %s | %s | %s | %s | %s |\n' "$@"
}
# ratio A B LIMIT UNIT: A/B, the goal and whether it is met
ratioRow() {
    local what=$1 a=$2 b=$3 limit=$4 unit=$5
    local r met
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
    if [ "$limit" = - ]; then # for comparison: no goal
        row "$what" "$a $unit" "$b $unit" "${r}x" - -
        return
    fi
    met=$(awk -v r="$r" -v l="$limit" 'BEGIN { print (r <= l ? "yes" : "no") }')
    row "$what" "$a $unit" "$b $unit" "${r}x" "<= ${limit}x" "$met"
}
round() { awk -v v="$1" 'BEGIN { printf "%.1f", v }'; }

echo
echo "Quorvell performance goals: medians of $RUNS runs ($(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
echo
row what Quorvell reference ratio goal met
row --- --- --- --- --- ---
if [ -n "$STARTUP_ONLY" ]; then
    startupRows
    exit 0
fi
ratioRow "1. scroll click to repaint, 100,000 items (ref. 1,000)" "$(round "$click100k")" "$(round "$click1k")" 1.2 ms
row "2c. idle: context switches from 17 s to 27 s after start, all threads" "$idle" "-" "-" "0" \
    "$(awk -v n="$idle" 'BEGIN { print (n == 0 ? "yes" : "no") }')"
startupRows
ratioRow "4a. 10 MiB file, View/Edit to text painted (ref. l3afpad with its start)" \
    "$(round "$(m edit.ms)")" "$(round "$(m l3a.ms)")" 0.6 ms
ratioRow "4b. 10 MiB file, memory added (ref. the file's size)" "$(mib "$(m edit.rss)")" "$(mib $((TEXT_BYTES / 1024)))" 3 MiB
l3aadded=$(awk -v a="$(m l3a.rss)" -v b="$(m l3a0.rss)" 'BEGIN { print a - b }')
row "4c. 10 MiB file, memory added by l3afpad (for comparison)" "$(mib "$(m edit.rss)") MiB" "$(mib "$l3aadded") MiB" \
    "$(awk -v a="$(m edit.rss)" -v b="$l3aadded" 'BEGIN { printf "%.2fx", a / b }')" "-" "-"
ratioRow "5. Replace All of $MATCHES in 10 MiB (ref. sed)" "$(round "$(m replace.ms)")" "$(round "$(m sed.ms)")" 1 ms
row "6. typing at the end of a 5,000,000-character line, to settled" "$(round "$keyms") ms" "-" "-" "report" "-"
if [ "$open100" = refused ]; then
    row "7. a 100 MiB file opens (ref. l3afpad to painted)" "refused" "$(round "$l3a100") ms" "-" "opens" "no"
else
    row "7. a 100 MiB file opens, to painted (ref. l3afpad)" "$(round "$open100") ms" "$(round "$l3a100") ms" \
        "$(awk -v a="$open100" -v b="$l3a100" 'BEGIN { printf "%.2fx", a / b }')" "opens" "yes"
fi
ratioRow "8a. scroll click to repaint, 1,000,000 items in reverse order (ref. in order)" \
    "$(round "$click1mrev")" "$(round "$click1m")" 3 ms
ratioRow "8b. storing one item, 1,000,000 items in reverse order (ref. cp and fsync of the file)" \
    "$(round "$(m store.ms)")" "$(round "$(m cp.ms)")" 2 ms
ratioRow "8c. reading that file's last item (ref. memmem of its line over the file)" \
    "$(round "$read1m")" "$(round "$search1m")" 1 ms
ratioRow "8d. the first such read in a process, which indexes the section (for comparison; ref. memmem)" \
    "$(round "$firstread1m")" "$(round "$search1m")" - ms
ratioRow "9a. Find Next (F3), 100 MiB file, to settled (ref. 1 MiB)" "$(m find100.ms)" "$(m find1.ms)" 2 ms
if [ -n "$keys" ]; then
    ratioRow "9b. Find Next, 100 MiB file, key to selection (ref. geany's Find Next)" \
        "$(m findkey.ms)" "$(m geanykey.ms)" 2 ms
    ratioRow "9c. a Qt window's F3 that only sets the selection (for comparison; ref. geany)" \
        "$(m floorkey.ms)" "$(m geanykey.ms)" - ms
else
    row "9b. Find Next, 100 MiB file, key to selection (ref. geany's Find Next)" "-" "not measured" "-" "<= 2x" "-"
fi
ratioRow "10. idle editor, 10 s of processor time with a 5 MiB line (ref. one short line)" \
    "$(round "$(m idle5m.ms)")" "$(round "$(m idle1.ms)")" 2 ms
if [ -s "$WORK/geany.ms" ]; then
    ratioRow "11. save of 100 MiB after one change (ref. geany)" "$(round "$(m save.ms)")" "$(round "$(m geany.ms)")" 1.5 ms
else
    row "11. save of 100 MiB after one change (ref. geany: not installed)" "$(round "$(m save.ms)") ms" "-" "-" "<= 1.5x" "-"
fi
ratioRow "11b. the same (ref. cp of the file, for comparison)" "$(round "$(m save.ms)")" "$(round "$(m cp.ms)")" - ms
# openRow ROW WHAT NAME: the first opening, and beside the reference program's
# when one was given (goal: at most 50 ms more).
openRow() {
    local a b
    a=$(round "$(m "open.$3")")
    if [ -z "$OPEN_REFERENCE" ]; then
        row "$1. first opening of $2, click to mapped" "$a ms" "-" "-" "report" "-"
        return
    fi
    b=$(round "$(m "openref.$3")")
    row "$1. first opening of $2, click to mapped (ref. $(basename "$(dirname "$OPEN_REFERENCE")")/$(basename "$OPEN_REFERENCE"))" \
        "$a ms" "$b ms" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%+.1f ms", a - b }')" "<= +50 ms" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { print (a - b <= 50 ? "yes" : "no") }')"
}
openRow 12a "the Control panel" control
openRow 12b "the Properties dialog" props
openRow 12c "the editor (View/Edit, empty Run box)" editor
