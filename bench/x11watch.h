// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the bench tools that watch a program's windows over X11.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <ctime>

namespace {

double now_ms()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Windows may go between a query and the next: their errors are ignored.
int ignore_errors(Display *, XErrorEvent *)
{
    return 0;
}

// The _NET_WM_PID of window w, -1 when it has none.
long window_pid(Display *d, Window w, Atom pid_atom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data)
            == Success
        && data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace
