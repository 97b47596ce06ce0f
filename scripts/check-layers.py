#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what the compiler cannot see of the folder rule of src/ and tests/.
Each folder of src/ is one library of one layer (base < gui < app); the build
gives each layer's libraries only their layer's include root, so an upward
include in the usual spelling does not compile. The tests follow the layers
too: tests/<layer>/ and the test support tests/support/<layer>/ (included as
support/...) see their own layer and the ones below. This script reads every
spelling that compiles (quotes or angle brackets, #include_next, #import and
the digraph %:, a directive split by comments or continued lines, paths
relative to the file, any header or source extension; an include through a
macro is refused, as it cannot be read) and checks:

- no include of a higher layer, no Qt Widgets or Print Support in base, in
  src/ and in the tests;
- the folder graph of src/ has no cycle (also inside a layer);
- each folder's library links exactly the project libraries and Qt modules
  it includes (comments in CMakeLists.txt do not count), none of a higher
  layer;
- no test and no test support links a library of a higher layer: base tests
  base libraries only, gui tests gui and base; only the end-to-end tests
  (tests/e2e) run the program.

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
tests = os.path.join(root, 'tests')
directive_re = re.compile(r'^[ \t]*(?:#|%:)[ \t]*(include_next|include|import)\b[ \t]*(.*)$', re.M)


def char_literal_at(text, i):
    """A quote at i opens a character literal (u'x' too), not a digit separator."""
    word = re.search(r'[A-Za-z0-9_]*$', text[max(0, i - 32):i]).group(0)
    return word in ('', 'u', 'U', 'L', 'u8')


def without_comments(text):
    """The text with continued lines joined, comments and raw strings blanked,
    other literals kept, so that a directive reads as the compiler reads it."""
    text = text.replace('\\\r\n', '\\\n')
    out, i, n = [], 0, len(text)
    pending_lines = 0
    while i < n:
        ch = text[i]
        if ch == '\\' and i + 1 < n and text[i + 1] == '\n':
            pending_lines += 1
            i += 2
            continue
        if ch == '\n' and pending_lines:
            out.append('\n' * (pending_lines + 1))
            pending_lines = 0
            i += 1
            continue
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            # A line comment continued by a backslash goes on.
            while j < n and j > 0 and text[j - 1] == '\\':
                pending_lines += 1
                k = text.find('\n', j + 1)
                j = n if k < 0 else k
            out.append(' ')
            i = j
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            # One space, as the compiler reads it: a directive goes on after it.
            out.append(' ')
            pending_lines += text.count('\n', i, j)
            i = j
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = text.find(')' + raw.group(1) + '"', i + raw.end())
            j = n if end < 0 else end + len(raw.group(1)) + 2
            # Its lines are no directives.
            out.append('""' + '\n' * text.count('\n', i, j))
            i = j
            continue
        if ch == '"' or (ch == "'" and char_literal_at(text, i)):
            j = i + 1
            while j < n and text[j] != ch and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
            continue
        out.append(ch)
        i += 1
    return ''.join(out)


def includes(text, where, errors):
    """(kind, name) of every include of the text; kind is '<' or '"'."""
    found = []
    for directive in directive_re.finditer(without_comments(text)):
        argument = directive.group(2).strip()
        named = re.match(r'([<"])([^>"\n]+)[>"]', argument)
        if named:
            found.append((named.group(1), named.group(2)))
        else:
            errors.append(f'{where}: #{directive.group(1)} {argument} through a macro cannot be read')
    return found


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
        for kind, inc in includes(text, where, errors):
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

# The tests: tests/<layer>/ and tests/support/<layer>/ are of that layer;
# the end-to-end tests (tests/e2e) run the program.
SUPPORT = os.path.join(tests, 'support')


def test_layer(path):
    """The layer of a file or CMakeLists.txt below tests/, None for none."""
    parts = os.path.relpath(os.path.realpath(path), tests).split(os.sep)
    if parts[0] == 'support' and len(parts) > 2 and parts[1] in LAYERS:
        return LAYERS.index(parts[1])
    if parts[0] in LAYERS and len(parts) > 1:
        return LAYERS.index(parts[0])
    if parts[0] == 'e2e':
        return LAYERS.index('app')
    return None


def library_layer(name):
    """The layer of a project library a test may link, None for another name."""
    for prefix in ('quorv_testsupport_', 'quorv_layer_'):
        if name.startswith(prefix) and name[len(prefix):] in LAYERS:
            return LAYERS.index(name[len(prefix):])
    if name in ('quorv_app', 'quorvell'):
        return LAYERS.index('app')
    if name == 'quorv_iconfixtures':
        return 0
    for layer_name in LAYERS:
        if name == 'quorv_' + layer_name or name.startswith('quorv_' + layer_name + '_'):
            return LAYERS.index(layer_name)
    return None


def included_layer(path):
    real = os.path.realpath(path)
    if real.startswith(src + os.sep):
        return layer(folder_of(real))
    if real.startswith(tests + os.sep):
        return test_layer(real)
    return None


test_files = 0
for dirpath, _, files in os.walk(tests):
    for name in sorted(files):
        path = os.path.join(dirpath, name)
        where = os.path.relpath(path, root)
        own = test_layer(path)
        if own is None:
            continue
        if name.endswith(SOURCES):
            test_files += 1
            text = open(path, encoding='utf-8').read()
            for kind, inc in includes(text, where, errors):
                candidates = [os.path.join(src, inc)]
                first = inc.split('/')[0]
                if first == 'support':
                    candidates += [os.path.join(SUPPORT, l, inc[len('support/'):]) for l in LAYERS]
                if kind == '"':
                    candidates.insert(0, os.path.join(dirpath, inc))
                found = [c for c in candidates if os.path.isfile(c)]
                if found:
                    # The lowest layer that has it: a helper of one's own
                    # layer may share its name with a higher one.
                    dep = min((included_layer(c) for c in found), key=lambda l: -1 if l is None else l)
                    if dep is not None and dep > own:
                        errors.append(f'{where}: includes "{inc}" of a higher layer ({LAYERS[dep]})')
                    continue
                module = qt_module(inc)
                if module:
                    if own == 0 and module in BASE_FORBIDDEN_QT:
                        errors.append(f'{where}: includes <{inc}> (Qt {module}) in the base layer')
                elif first in LAYERS or first == 'support':
                    errors.append(f'{where}: include "{inc}" names no file of src/ or tests/support/')
        elif name == 'CMakeLists.txt':
            text = strip_cmake_comments(open(path).read())
            for word in sorted(set(re.findall(r'[A-Za-z0-9_:]+', text))):
                dep = library_layer(word)
                if dep is not None and dep > own:
                    errors.append(f'{where}: links {word} of a higher layer')
# The libraries of the test support, and the function that every test of
# every layer is made with.
cmake = os.path.join(tests, 'CMakeLists.txt')
if os.path.exists(cmake):
    text = strip_cmake_comments(open(cmake).read())
    for call in re.finditer(r'function\s*\(\s*quorv_test\b(.*?)endfunction', text, re.S):
        for word in sorted(set(re.findall(r'[A-Za-z0-9_:]+', call.group(1)))):
            if library_layer(word) is not None and library_layer(word) > 0:
                errors.append(f'tests/CMakeLists.txt: quorv_test links {word} for every layer\'s tests')
cmake = os.path.join(SUPPORT, 'CMakeLists.txt')
if os.path.exists(cmake):
    text = strip_cmake_comments(open(cmake).read())
    for call in re.finditer(r'target_link_libraries\s*\(([^)]*)\)', text):
        words = call.group(1).split()
        own = library_layer(words[0]) if words else None
        for word in words[1:]:
            dep = library_layer(word)
            if own is not None and dep is not None and dep > own:
                errors.append(f'tests/support/CMakeLists.txt: {words[0]} links {word} of a higher layer')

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
print(f'layers: {len(graph)} folders, no upward include, no cycle, links match includes; '
      f'{test_files} test files, no upward include or link'
      + ('' if QT_ROOT else ' (Qt headers not found: Qt modules not checked)'))
