#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the tests need, checks the folder rule of src/ and the
# formatting, builds, runs clang-tidy, and runs every test: the normal build, its install into a temporary prefix and
# its Debian package, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
# FUZZ_SECONDS sets the length of each fuzz run; an input that takes more than
# two seconds fails it, as does a slow corpus file.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test

passed=0
failed=0
run_ctest() {
    local dir=$1 log="$1.ctest.log"
    if ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" 2>&1 | tee "$log"; then :; fi
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -z "$line" ]; then
        echo "ctest in $dir ran no test"
        failed=$((failed + 1))
        return
    fi
    local total bad
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

# check NAME COMMAND...: one counted check.
check() {
    local name=$1; shift
    echo "== $name"
    if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# Each folder of src/ is one library of one layer; no include runs upward and
# no two folders include each other.
check layers python3 scripts/check-layers.py
check format scripts/check-style.sh format

# The options are given in full: the run command builds the same tree
# without tests, and a configured tree keeps its options.
echo "== build"
scripts/build.sh build -DQUORV_TESTS=ON -DQUORV_BENCH=ON
check tidy scripts/check-style.sh tidy build
run_ctest build

echo "== install and package"
install_log=build/check-install.log
if scripts/check-install.sh build 2>&1 | tee "$install_log"; then :; fi
line=$(grep -E '^install: [0-9]+ passed, [0-9]+ failed$' "$install_log" | tail -n 1 || true)
if [ -z "$line" ]; then
    echo "install check ended early"
    failed=$((failed + 1))
else
    passed=$((passed + $(sed -E 's/install: ([0-9]+) passed.*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.* ([0-9]+) failed/\1/' <<<"$line")))
fi

echo "== sanitizer build"
scripts/build.sh build-asan -DQUORV_SANITIZE=ON -DQUORV_TESTS=ON -DQUORV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-asan

echo "== fuzz"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DQUORV_FUZZ=ON -DQUORV_TESTS=OFF -DQUORV_BENCH=OFF \
    --target fuzzers
for target in build-fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
    if "$target" -max_total_time="${FUZZ_SECONDS:-15}" -rss_limit_mb=2048 -timeout=2 \
        -artifact_prefix="build-fuzz/$name-" \
        "$corpus" > "build-fuzz/$name.log" 2>&1; then
        echo "$name: clean ($(grep -Eo '#[0-9]+' "build-fuzz/$name.log" | tail -n 1 | tr -d '#') runs)"
        passed=$((passed + 1))
    else
        echo "$name: FAILED"; tail -n 40 "build-fuzz/$name.log"
        failed=$((failed + 1))
    fi
    rm -rf "$corpus"
done

echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
