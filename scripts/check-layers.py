#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the folder rule of src/: each folder is one library, a folder includes
only folders of its own layer or below (base < gui < app), the folder graph has
no cycle, and each folder's CMake target links the folders it includes."""
import os
import re
import sys

LAYERS = ['base', 'gui', 'app']
src = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folders():
    for dirpath, _, files in os.walk(src):
        if any(f.endswith(('.cpp', '.h')) for f in files):
            yield os.path.relpath(dirpath, src)


def target(folder):
    return 'quorv_' + folder.replace('/', '_')


errors = []
graph = {}
all_folders = set(folders())
for folder in sorted(all_folders):
    uses = set()
    for name in os.listdir(os.path.join(src, folder)):
        if not name.endswith(('.cpp', '.h')):
            continue
        text = open(os.path.join(src, folder, name), encoding='utf-8').read()
        for inc in include.findall(text):
            dep = os.path.dirname(inc)
            if dep not in all_folders:
                if not os.path.exists(os.path.join(src, folder, inc)):
                    errors.append(f'{folder}/{name}: include "{inc}" names no folder of src/')
                continue
            if dep == folder:
                continue
            uses.add(dep)
            if LAYERS.index(dep.split('/')[0]) > LAYERS.index(folder.split('/')[0]):
                errors.append(f'{folder}/{name}: includes "{inc}" of a higher layer')
    graph[folder] = uses
    cmake = os.path.join(src, folder, 'CMakeLists.txt')
    text = open(cmake).read() if os.path.exists(cmake) else ''
    if f'add_library({target(folder)} ' not in text:
        errors.append(f'{folder}: CMakeLists.txt makes no library {target(folder)}')
    for dep in sorted(uses):
        if not re.search(rf'\b{target(dep)}\b', text):
            errors.append(f'{folder}: includes {dep} but does not link {target(dep)}')

# Cycles, by depth-first search.
state = {}


def visit(folder, path):
    state[folder] = 'open'
    for dep in sorted(graph[folder]):
        if state.get(dep) == 'open':
            cycle = path[path.index(dep):] + [dep]
            errors.append('cycle: ' + ' -> '.join(cycle))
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
print(f'layers: {len(graph)} folders, no upward include, no cycle')
