#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folder rule holds against every spelling that compiles: each planted
# fault in a scratch copy of src/ and tests/ is refused by
# scripts/check-layers.py (which the build runs before it compiles a library
# or a test), and an upward include in the usual spellings does not even
# compile with a base library's or a lower layer's test's flags.
# Usage: plants.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fresh_copy() {
    rm -rf "$work/repo"
    mkdir -p "$work/repo/scripts"
    cp -r "$source_dir/src" "$work/repo/src"
    cp -r "$source_dir/tests" "$work/repo/tests"
    cp "$source_dir/scripts/check-layers.py" "$work/repo/scripts/"
}

# compile_as SOURCE PLANTED: the compile command of SOURCE (a path below the
# source directory) for the planted copy of that file, syntax only.
compile_as() {
    python3 - "$build_dir/compile_commands.json" "$source_dir/$1" "$2" <<'PY'
import json, shlex, sys
entries = json.load(open(sys.argv[1]))
entry = next(e for e in entries if e['file'] == sys.argv[2])
words = shlex.split(entry['command'])
out = words.index('-o')
del words[out:out + 2]
words = [sys.argv[3] if w == sys.argv[2] else w for w in words]
print(shlex.join(words + ['-fsyntax-only']))
PY
}

# plant NAME EXPECTED COMPILES [FILE]: the copy as planted must fail the check
# with a line matching EXPECTED; COMPILES says whether the flags of FILE (below
# the source directory; src/base/core/text.cpp when not given) compile its
# planted copy.
plant() {
    local name=$1 expected=$2 compiles=$3 file=${4:-src/base/core/text.cpp} out status=0
    out=$(python3 "$work/repo/scripts/check-layers.py" 2>&1) || status=$?
    if [ "$status" -eq 0 ] || ! grep -qE "$expected" <<< "$out"; then
        echo "FAIL: $name: the layer check said: $out"
        failed=$((failed + 1))
        return
    fi
    if [ "$compiles" = no ]; then
        if eval "$(compile_as "$file" "$work/repo/$file")" > /dev/null 2>&1; then
            echo "FAIL: $name: compiled with the flags of $file"
            failed=$((failed + 1))
            return
        fi
    fi
    echo "PASS: $name: $(grep -E "$expected" <<< "$out" | head -n 1)"
}

prepend() { # prepend FILE LINE
    printf '%s\n' "$2" | cat - "$1" > "$1.new" && mv "$1.new" "$1"
}

fresh_copy
python3 "$work/repo/scripts/check-layers.py" > /dev/null || { echo "FAIL: the unplanted copy"; exit 1; }

for spelling in '<gui/kit/guard.h>' '"gui/kit/guard.h"'; do
    fresh_copy
    prepend "$work/repo/src/base/core/text.cpp" "#include $spelling"
    plant "upward include $spelling" 'higher layer' no
done

fresh_copy
prepend "$work/repo/src/base/core/text.cpp" '#include "../../gui/kit/guard.h"'
plant 'upward include relative to the file' 'higher layer' yes

fresh_copy
printf '#pragma once\n#  include "gui/kit/guard.h"\n' > "$work/repo/src/base/core/planted.hpp"
plant 'upward include in a .hpp' 'planted.hpp.*higher layer' yes

fresh_copy
prepend "$work/repo/src/base/core/text.cpp" '#include <QtWidgets/QWidget>'
plant 'Qt Widgets in base, with its module path' 'Qt Widgets.*base layer' yes

fresh_copy
prepend "$work/repo/src/base/core/text.cpp" '#include <QWidget>'
plant 'Qt Widgets in base' 'Qt Widgets.*base layer' no

fresh_copy
sed -i 's/ quorv_base_launch / /; 1a # quorv_base_launch is linked' "$work/repo/src/gui/bar/CMakeLists.txt"
plant 'a link satisfied by a comment' 'gui/bar: includes base/launch but does not link' yes

fresh_copy
sed -i 's/\(target_link_libraries(quorv_base_text PUBLIC\)/\1 quorv_gui_kit/' \
    "$work/repo/src/base/text/CMakeLists.txt"
plant 'an upward link' 'base/text: links quorv_gui_kit of a higher layer' yes

fresh_copy
sed -i 's/\(target_link_libraries(quorv_base_text PUBLIC\)/\1 quorv_base_xdg/' \
    "$work/repo/src/base/text/CMakeLists.txt"
plant 'a link that nothing uses' 'base/text: links quorv_base_xdg but includes nothing' yes

fresh_copy
sed -i 's/\(target_link_libraries(quorv_base_core PUBLIC.*\)Qt6::Core/\1Qt6::Core Qt6::Gui/' \
    "$work/repo/src/base/core/CMakeLists.txt"
plant 'a Qt module that nothing uses' 'base/core: links Qt6::Gui but includes nothing' yes

fresh_copy
prepend "$work/repo/src/base/core/text.cpp" '#include "base/profile/launchitem.h"'
sed -i 's/\(target_link_libraries(quorv_base_core PUBLIC\)/\1 quorv_base_profile/' \
    "$work/repo/src/base/core/CMakeLists.txt"
plant 'a cycle inside a layer' 'cycle: base/core -> base/profile -> base/core' yes

# The tests follow the layers: a base test sees base and its support only, a
# gui test no part of the program.
base_test=tests/base/core/tst_text.cpp
gui_test=tests/gui/kit/tst_guard.cpp
for spelling in '"gui/kit/guard.h"' '<gui/kit/guard.h>' '"support/scripteddesktop.h"' \
    '<support/scripteddesktop.h>'; do
    fresh_copy
    prepend "$work/repo/$base_test" "#include $spelling"
    plant "a base test includes $spelling" "tst_text.cpp: includes .* of a higher layer" no "$base_test"
done
for spelling in '"../../../src/gui/kit/guard.h"' '"../../support/gui/scripteddesktop.h"'; do
    fresh_copy
    prepend "$work/repo/$base_test" "#include $spelling"
    plant "a base test includes $spelling" "tst_text.cpp: includes .* of a higher layer" yes "$base_test"
done
fresh_copy
prepend "$work/repo/$gui_test" '#include "app/qtdesktop.h"'
plant 'a gui test includes the program' 'tst_guard.cpp: includes "app/qtdesktop.h" of a higher layer' \
    no "$gui_test"
fresh_copy
printf '#pragma once\n%%:  include /* a comment */ \\\n  "gui/kit/guard.h"\n' \
    > "$work/repo/tests/support/base/planted.hpp"
plant 'a base test helper includes gui, a directive split by a comment and a line' \
    'support/base/planted.hpp: includes "gui/kit/guard.h" of a higher layer' yes
fresh_copy
prepend "$work/repo/$base_test" '#include <QtWidgets/QWidget>'
plant 'a base test includes Qt Widgets' 'tst_text.cpp: includes <QtWidgets/QWidget> \(Qt Widgets\) in the base layer' \
    yes "$base_test"
fresh_copy
printf '#define PLANTED "gui/kit/guard.h"\n#include PLANTED\n' >> "$work/repo/$base_test"
plant 'an include through a macro' 'tst_text.cpp: #include PLANTED through a macro cannot be read' yes
fresh_copy
sed -i 's/quorv_test(tst_text SOURCES tst_text.cpp)/quorv_test(tst_text SOURCES tst_text.cpp LIBS quorv_gui_kit)/' \
    "$work/repo/tests/base/core/CMakeLists.txt"
plant 'a base test links a gui library' 'tests/base/core/CMakeLists.txt: links quorv_gui_kit of a higher layer' yes
fresh_copy
printf 'target_link_libraries(tst_guard PRIVATE quorv_app)\n' >> "$work/repo/tests/gui/kit/CMakeLists.txt"
plant 'a gui test links the program' 'tests/gui/kit/CMakeLists.txt: links quorv_app of a higher layer' yes
fresh_copy
sed -i 's/\(target_link_libraries(${name} PRIVATE quorv_testsupport_${layer}\)/\1 quorv_gui/' \
    "$work/repo/tests/CMakeLists.txt"
plant 'every test links gui' 'quorv_test links quorv_gui for every layer' yes
fresh_copy
sed -i 's/\(target_link_libraries(quorv_testsupport_base INTERFACE\)/\1 quorv_app/' \
    "$work/repo/tests/support/CMakeLists.txt"
plant 'the base test support links the program' 'quorv_testsupport_base links quorv_app of a higher layer' yes

echo "plants: $failed failed"
[ "$failed" -eq 0 ]
