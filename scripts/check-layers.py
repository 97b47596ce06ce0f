#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what the compiler cannot see of the folder rule of src/. Each folder
is one library of one layer (base < gui < app); the build gives each layer's
libraries only their layer's include root, so an upward include in the usual
spelling does not compile. This script reads every spelling that compiles
(quotes or angle brackets, paths relative to the file, any header or source
extension) and checks:

- no include of a higher layer, no Qt Widgets or Print Support in base;
- the folder graph has no cycle (also inside a layer);
- each folder's library links exactly the project libraries and Qt modules
  it includes (comments in CMakeLists.txt do not count), none of a higher
  layer.

    scripts/check-layers.py [--qt-include DIR]
"""
import glob
import os
import re
import sys

LAYERS = ['base', 'gui', 'app']
SOURCES = ('.cpp', '.cc', '.cxx', '.c', '.h', '.hh', '.hpp', '.hxx', '.ipp', '.inl', '.tpp')
# What each Qt module brings along through its own links.
QT_IMPLIES = {
    'Core': set(),
    'Gui': {'Core'},
    'Widgets': {'Gui', 'Core'},
    'PrintSupport': {'Widgets', 'Gui', 'Core'},
    'Test': {'Core'},
}
BASE_FORBIDDEN_QT = {'Widgets', 'PrintSupport'}

root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
src = os.path.join(root, 'src')
include_re = re.compile(r'^[ \t]*#[ \t]*include(?:_next)?[ \t]*([<"])([^>"\n]+)[>"]', re.M)


def qt_include_root():
    if '--qt-include' in sys.argv:
        return sys.argv[sys.argv.index('--qt-include') + 1]
    for candidate in sorted(glob.glob('/usr/include/*/qt6')) + ['/usr/include/qt6']:
        if os.path.isdir(os.path.join(candidate, 'QtCore')):
            return candidate
    return None


QT_ROOT = qt_include_root()


def qt_module(name):
    """The Qt module of an include such as <QWidget> or <QtWidgets/QWidget>."""
    first = name.split('/')[0]
    if first.startswith('Qt') and '/' in name:
        return first[2:]
    if QT_ROOT and name.startswith('Q') and '/' not in name:
        for module in sorted(os.listdir(QT_ROOT)):
            if module.startswith('Qt') and os.path.isfile(os.path.join(QT_ROOT, module, name)):
                return module[2:]
    return None


def folder_of(path):
    """The src/ folder that holds a file, or None outside src/."""
    real = os.path.realpath(path)
    if not real.startswith(src + os.sep):
        return None
    return os.path.relpath(os.path.dirname(real), src)


def layer(folder):
    return LAYERS.index(folder.split('/')[0])


def target(folder):
    return 'quorv_' + folder.replace('/', '_')


def strip_cmake_comments(text):
    text = re.sub(r'#\[(=*)\[.*?\]\1\]', '', text, flags=re.S)
    out = []
    for line in text.split('\n'):
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"' and (i == 0 or line[i - 1] != '\\'):
                quoted = not quoted
            elif ch == '#' and not quoted:
                line = line[:i]
                break
        out.append(line)
    return '\n'.join(out)


def links(cmake_text, name):
    """Every item that target_link_libraries gives the target name."""
    items = set()
    for call in re.finditer(r'target_link_libraries\s*\(([^)]*)\)', cmake_text):
        words = call.group(1).split()
        if words and words[0] == name:
            items.update(w for w in words[1:] if w not in ('PUBLIC', 'PRIVATE', 'INTERFACE'))
    return items


folders = set()
for dirpath, _, files in os.walk(src):
    if any(f.endswith(SOURCES) for f in files):
        folders.add(os.path.relpath(dirpath, src))

errors = []
graph = {}
for folder in sorted(folders):
    uses, qt_uses = set(), set()
    directory = os.path.join(src, folder)
    for name in sorted(os.listdir(directory)):
        if not name.endswith(SOURCES):
            continue
        where = f'{folder}/{name}'
        text = open(os.path.join(directory, name), encoding='utf-8').read()
        for kind, inc in include_re.findall(text):
            candidates = [os.path.join(src, inc)]
            if kind == '"':
                candidates.insert(0, os.path.join(directory, inc))
            found = next((c for c in candidates if os.path.isfile(c)), None)
            if found:
                dep = folder_of(found)
                if dep is None or dep == folder:
                    continue
                if dep not in folders:
                    errors.append(f'{where}: include "{inc}" names no library folder of src/')
                    continue
                uses.add(dep)
                if layer(dep) > layer(folder):
                    errors.append(f'{where}: includes "{inc}" of a higher layer ({dep})')
                continue
            module = qt_module(inc)
            if module:
                qt_uses.add(module)
                if layer(folder) == 0 and module in BASE_FORBIDDEN_QT:
                    errors.append(f'{where}: includes <{inc}> (Qt {module}) in the base layer')
            elif inc.split('/')[0] in LAYERS:
                errors.append(f'{where}: include "{inc}" names no file of src/')
    graph[folder] = uses

    cmake = os.path.join(directory, 'CMakeLists.txt')
    text = strip_cmake_comments(open(cmake).read()) if os.path.exists(cmake) else ''
    if not re.search(rf'add_library\s*\(\s*{target(folder)}\s', text):
        errors.append(f'{folder}: CMakeLists.txt makes no library {target(folder)}')
        continue
    linked = links(text, target(folder))
    linked_folders = {f for f in folders if target(f) in linked}
    for dep in sorted(uses - linked_folders):
        errors.append(f'{folder}: includes {dep} but does not link {target(dep)}')
    for dep in sorted(linked_folders - uses):
        errors.append(f'{folder}: links {target(dep)} but includes nothing of {dep}')
    for dep in sorted(linked_folders):
        if layer(dep) > layer(folder):
            errors.append(f'{folder}: links {target(dep)} of a higher layer')
    for item in sorted(linked):
        if item.startswith('quorv_layer_') and item != 'quorv_layer_' + folder.split('/')[0]:
            errors.append(f'{folder}: links {item}, the include root of another layer')
    if QT_ROOT:
        qt_linked = {w[len('Qt6::'):] for w in linked if w.startswith('Qt6::')}
        brought = set(qt_linked)
        for module in qt_linked:
            brought |= QT_IMPLIES.get(module, set())
        for module in sorted(qt_uses - brought):
            errors.append(f'{folder}: includes Qt {module} but does not link Qt6::{module}')
        for module in sorted(qt_linked):
            needed = {module} | {m for m, implied in QT_IMPLIES.items() if module in implied}
            if not needed & qt_uses:
                errors.append(f'{folder}: links Qt6::{module} but includes nothing of it')
        if layer(folder) == 0:
            for module in sorted(qt_linked & BASE_FORBIDDEN_QT):
                errors.append(f'{folder}: links Qt6::{module} in the base layer')

# Cycles, by depth-first search.
state = {}


def visit(folder, path):
    state[folder] = 'open'
    for dep in sorted(graph[folder]):
        if state.get(dep) == 'open':
            errors.append('cycle: ' + ' -> '.join(path[path.index(dep):] + [dep]))
        elif dep not in state:
            visit(dep, path + [dep])
    state[folder] = 'done'


for folder in sorted(graph):
    if folder not in state:
        visit(folder, [folder])

for error in errors:
    print(error)
if errors:
    sys.exit(1)
print(f'layers: {len(graph)} folders, no upward include, no cycle, links match includes'
      + ('' if QT_ROOT else ' (Qt headers not found: Qt modules not checked)'))
