#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader sees of a program, through AT-SPI.

    atspi.py PID list            each accessible object with a name: role, name, actions
    atspi.py PID do NAME ACTION  does ACTION on the object named NAME
Ends with status 1 when the program or the object is not there (yet)."""
import sys
import warnings

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

# The action interface's getters are deprecated in favour of the same calls on
# the object; both work with every at-spi2 release the tests meet.
warnings.simplefilter('ignore', DeprecationWarning)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def actions(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        print('no application with process id', pid, file=sys.stderr)
        return 1
    if command == 'list':
        for node in walk(app):
            name = node.get_name()
            if name:
                print(f'{node.get_role_name()}\t{name}\t{",".join(actions(node))}')
        return 0
    if command == 'do':
        name, wanted = sys.argv[3], sys.argv[4]
        for node in walk(app):
            if node.get_name() == name:
                names = actions(node)
                if wanted not in names:
                    print(f'{name} has no action {wanted}: {names}', file=sys.stderr)
                    return 1
                node.get_action_iface().do_action(names.index(wanted))
                return 0
        print('nothing named', name, file=sys.stderr)
        return 1
    return 2


sys.exit(main())
