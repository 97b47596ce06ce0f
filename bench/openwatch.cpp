// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program, waits until its start is over (its first window mapped,
// then that window the only one of the program shown, then a quiet time),
// and times clicks: each STEP clicks in a window of the program and times
// the click to the next window of the program being mapped; then ends it.
//
//   openwatch [--settle MS] [--timeout S] PROGRAM [ARGS...] -- STEP...
//   STEP: IN X Y BUTTON AWAIT
//
// IN is the title of the window clicked in ("" for the program's first
// window), X and Y the place in its client area, BUTTON 1 (left) or 3
// (right), AWAIT the beginning of the title of the window that must show.
// The pointer is moved there first; the time runs from the button's press
// (sent through XTest) to that window viewable. Each step waits MS (default
// 1000) after the one before. Prints step1_ms=, step2_ms=, ... lines; exits 1
// when a step times out.
#include "x11watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string window_title(Display *d, Window w, Atom name_atom, Atom utf8)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, name_atom, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data)
            == Success
        && data)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return title;
}

bool viewable(Display *d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 1
        && a.height > 1;
}

void end_child(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Step
{
    std::string in;
    int x, y;
    unsigned button;
    std::string await;
};

struct Watch
{
    Display *d;
    Window root;
    Atom pid_atom, name_atom, utf8;
    pid_t pid;
    std::vector<Window> candidates;

    // Takes the windows made on the root since the last call.
    void take_events()
    {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root
                && !e.xcreatewindow.override_redirect)
                candidates.push_back(e.xcreatewindow.window);
        }
    }
    // The program's shown windows, in the order they were made.
    std::vector<Window> shown()
    {
        take_events();
        std::vector<Window> list;
        for (Window w : candidates)
            if (viewable(d, w) && window_pid(d, w, pid_atom) == pid)
                list.push_back(w);
        return list;
    }
    Window titled(const std::string &prefix, const std::vector<Window> &among)
    {
        for (Window w : among)
            if (window_title(d, w, name_atom, utf8).compare(0, prefix.size(), prefix) == 0)
                return w;
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    double settle = 1000, timeout_s = 60;
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-' && argv[arg][1] == '-' && argv[arg][2]; ++arg) {
        if (!strcmp(argv[arg], "--settle"))
            settle = atof(argv[++arg]);
        else if (!strcmp(argv[arg], "--timeout"))
            timeout_s = atof(argv[++arg]);
        else
            break;
    }
    int split = arg;
    while (split < argc && strcmp(argv[split], "--") != 0)
        ++split;
    std::vector<Step> steps;
    for (int i = split + 1; i + 4 < argc; i += 5)
        steps.push_back({ argv[i], atoi(argv[i + 1]), atoi(argv[i + 2]),
                          unsigned(atoi(argv[i + 3])), argv[i + 4] });
    if (arg >= split || steps.empty() || (argc - split - 1) % 5 != 0) {
        fprintf(stderr,
                "usage: openwatch [--settle MS] [--timeout S] PROGRAM [ARGS...] -- "
                "IN X Y BUTTON AWAIT...\n");
        return 2;
    }
    argv[split] = nullptr;

    Display *d = XOpenDisplay(nullptr);
    int event_base, error_base, major, minor;
    if (!d || !XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "openwatch: no display with XTest\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    Watch watch { d,
                  DefaultRootWindow(d),
                  XInternAtom(d, "_NET_WM_PID", False),
                  XInternAtom(d, "_NET_WM_NAME", False),
                  XInternAtom(d, "UTF8_STRING", False),
                  0,
                  {} };
    XSelectInput(d, watch.root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = now_ms();
    watch.pid = fork();
    if (watch.pid == 0) {
        execvp(argv[arg], argv + arg);
        _exit(127);
    }
    const auto fail = [&](const char *what) {
        fprintf(stderr, "openwatch: %s within %g s\n", what, timeout_s);
        end_child(watch.pid);
        return 1;
    };
    const auto running = [&] { return waitpid(watch.pid, nullptr, WNOHANG) != watch.pid; };

    // The start is over: the first window shows, and alone.
    Window first = 0;
    while (!first && running() && now_ms() - start < timeout_s * 1e3) {
        const std::vector<Window> list = watch.shown();
        if (list.size() == 1)
            first = list.front();
        usleep(1000);
    }
    if (!first)
        return fail("no window alone");
    usleep(useconds_t(settle * 1e3));

    int n = 0;
    for (const Step &step : steps) {
        const std::vector<Window> before = watch.shown();
        const Window in = step.in.empty() ? first : watch.titled(step.in, before);
        if (!in)
            return fail(("no window " + step.in).c_str());
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, in, watch.root, step.x, step.y, &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XSync(d, False);
        usleep(200000);
        const double pressed = now_ms();
        XTestFakeButtonEvent(d, step.button, True, CurrentTime);
        XTestFakeButtonEvent(d, step.button, False, CurrentTime);
        XFlush(d);
        double opened = -1;
        while (opened < 0 && running() && now_ms() - pressed < timeout_s * 1e3) {
            const std::vector<Window> list = watch.shown();
            for (Window w : list) {
                bool old = false;
                for (Window b : before)
                    old = old || b == w;
                if (!old && watch.titled(step.await, { w })) {
                    opened = now_ms() - pressed;
                    break;
                }
            }
            if (opened < 0)
                usleep(500);
        }
        if (opened < 0)
            return fail(("no window " + step.await).c_str());
        printf("step%d_ms=%.3f\n", ++n, opened);
        fflush(stdout);
        usleep(useconds_t(settle * 1e3));
    }
    end_child(watch.pid);
    XCloseDisplay(d);
    return 0;
}
