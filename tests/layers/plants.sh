#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folder rule holds against every spelling that compiles: each planted
# fault in a scratch copy of src/ is refused by scripts/check-layers.py (which
# the build runs before it compiles a library), and an upward include in the
# usual spellings does not even compile with a base library's flags.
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
    cp "$source_dir/scripts/check-layers.py" "$work/repo/scripts/"
}

# The compile command of a base source, for the planted copy of that file.
base_compile() {
    python3 - "$build_dir/compile_commands.json" "$source_dir/src/base/core/text.cpp" "$1" <<'PY'
import json, shlex, sys
entries = json.load(open(sys.argv[1]))
entry = next(e for e in entries if e['file'] == sys.argv[2])
words = shlex.split(entry['command'])
out = words.index('-o')
del words[out:out + 2]
words = [sys.argv[3] if w == sys.argv[2] or w.endswith('src/base/core/text.cpp') else w
         for w in words]
print(shlex.join(words + ['-fsyntax-only']))
PY
}

# plant NAME EXPECTED COMPILES: the copy as planted must fail the check with a
# line matching EXPECTED; COMPILES says whether base's flags compile it.
plant() {
    local name=$1 expected=$2 compiles=$3 out status=0
    out=$(python3 "$work/repo/scripts/check-layers.py" 2>&1) || status=$?
    if [ "$status" -eq 0 ] || ! grep -qE "$expected" <<< "$out"; then
        echo "FAIL: $name: the layer check said: $out"
        failed=$((failed + 1))
        return
    fi
    if [ "$compiles" = no ]; then
        if eval "$(base_compile "$work/repo/src/base/core/text.cpp")" > /dev/null 2>&1; then
            echo "FAIL: $name: compiled with a base library's flags"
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

echo "plants: $failed failed"
[ "$failed" -eq 0 ]
