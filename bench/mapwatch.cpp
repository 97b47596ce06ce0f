// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and reports, from its start, when its first top-level
// window is mapped and, with --painted, when that window shows dark marks on
// a mostly light middle strip (text painted); then its resident memory after a
// wait, and ends it.
//
//   mapwatch [--painted] [--rss-after MS] [--rss-settle MS] [--timeout S] PROGRAM [ARGS...]
//
// The memory is read MS after the start (--rss-after) and no sooner than MS
// after the window was mapped or painted (--rss-settle).
//
// Prints map_ms=, painted_ms=, rss_kib= lines; exits 1 on a timeout. The X
// server should have a black root window (Xvfb -br) so that an unpainted
// window does not pass for a painted one.
#include "x11watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Dark marks on a light ground in the window's middle strip.
int looks_painted(Display *d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 8 || a.height < 8)
        return 0;
    const int h = a.height / 4;
    XImage *img = XGetImage(d, w, 0, a.height / 2 - h / 2, (unsigned)a.width, (unsigned)h,
                            AllPlanes, ZPixmap);
    if (!img)
        return 0;
    long light = 0, dark = 0, total = (long)a.width * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            int luma = (int)(((p >> 16) & 0xff) * 3 + ((p >> 8) & 0xff) * 6 + (p & 0xff)) / 10;
            if (luma > 180)
                ++light;
            else if (luma < 100)
                ++dark;
        }
    XDestroyImage(img);
    return light * 2 > total && dark * 200 > total;
}

long rss_kib(pid_t pid)
{
    char path[64], line[256];
    long kib = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0)
            kib = atol(line + 6);
    fclose(f);
    return kib;
}

void end_child(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

} // namespace

int main(int argc, char **argv)
{
    int painted = 0, arg = 1;
    double rss_after = -1, rss_settle = -1, timeout_s = 60;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (!strcmp(argv[arg], "--painted"))
            painted = 1;
        else if (!strcmp(argv[arg], "--rss-after") && arg + 1 < argc)
            rss_after = atof(argv[++arg]);
        else if (!strcmp(argv[arg], "--rss-settle") && arg + 1 < argc)
            rss_settle = atof(argv[++arg]);
        else if (!strcmp(argv[arg], "--timeout") && arg + 1 < argc)
            timeout_s = atof(argv[++arg]);
        else
            break;
    }
    if (arg >= argc) {
        fprintf(stderr,
                "usage: mapwatch [--painted] [--rss-after MS] [--rss-settle MS] "
                "[--timeout S] PROGRAM [ARGS...]\n");
        return 2;
    }
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwatch: no display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[arg], argv + arg);
        _exit(127);
    }
    Window candidates[256];
    int ncand = 0;
    Window mapped = 0;
    double map_ms = -1, painted_ms = -1;
    int status = 0;
    while (now_ms() - start < timeout_s * 1e3) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "mapwatch: %s ended before its window showed\n", argv[arg]);
            return 1;
        }
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root && ncand < 256
                && !e.xcreatewindow.override_redirect) {
                candidates[ncand++] = e.xcreatewindow.window;
                XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
            }
        }
        // A window counts once it is viewable and carries the program's pid;
        // checking the state also covers a map before the selection took.
        for (int i = 0; !mapped && i < ncand; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, candidates[i], &a) && a.map_state == IsViewable
                && a.width > 1 && a.height > 1 && window_pid(d, candidates[i], pid_atom) == pid) {
                mapped = candidates[i];
                map_ms = now_ms() - start;
            }
        }
        if (mapped && (!painted || looks_painted(d, mapped))) {
            if (painted)
                painted_ms = now_ms() - start;
            break;
        }
        usleep(500);
    }
    if (!mapped || (painted && painted_ms < 0)) {
        fprintf(stderr, "mapwatch: no %s window within %g s\n", painted ? "painted" : "mapped",
                timeout_s);
        end_child(pid);
        return 1;
    }
    printf("map_ms=%.3f\n", map_ms);
    if (painted)
        printf("painted_ms=%.3f\n", painted_ms);
    if (rss_after >= 0 || rss_settle >= 0) {
        const double shown = painted ? painted_ms : map_ms;
        double at = rss_after;
        if (rss_settle >= 0 && shown + rss_settle > at)
            at = shown + rss_settle;
        while (now_ms() - start < at)
            usleep(1000);
        printf("rss_kib=%ld\n", rss_kib(pid));
    }
    fflush(stdout);
    end_child(pid);
    XCloseDisplay(d);
    return 0;
}
