// SPDX-License-Identifier: GPL-3.0-or-later
// Presses a key in the window that has the focus, through the XTEST
// extension, and times each press to the next change of the PRIMARY
// selection's owner (XFixes): an editor whose Find Next selects a match takes
// the selection then. The same measure for any X client, whatever its toolkit.
//
//   keywatch [--timeout S] [--warm-up N] [--gap MS] KEY PRESSES
//
// KEY is a keysym name with optional modifiers, as "F3" or "ctrl+g". The
// presses are MS apart (default 100), so that each finds the program done
// with the paint that the one before brought. Prints
// press_ms= (the median) and press_max_ms=; exits 1 when a press brings no
// change within the timeout (default 10 s).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <vector>

namespace {

double nowMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The key codes of "mod+mod+key": the modifiers first.
std::vector<KeyCode> keyCodes(Display *d, const std::string &keys)
{
    std::vector<KeyCode> codes;
    std::size_t from = 0;
    while (true) {
        const std::size_t plus = keys.find('+', from);
        std::string name = keys.substr(from, plus == std::string::npos ? plus : plus - from);
        if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        else if (name == "alt")
            name = "Alt_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) {
            std::fprintf(stderr, "keywatch: no key %s\n", name.c_str());
            return {};
        }
        codes.push_back(code);
        if (plus == std::string::npos)
            return codes;
        from = plus + 1;
    }
}

// Waits until the PRIMARY selection changes owner, or the deadline passes.
bool waitSelection(Display *d, int xfixesEvent, double deadline)
{
    while (true) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == xfixesEvent + XFixesSelectionNotify)
                return true;
        }
        const double left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd fd { ConnectionNumber(d), POLLIN, 0 };
        poll(&fd, 1, int(left) + 1);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    double timeoutMs = 10000;
    int warmUp = 3;
    double gapMs = 100;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--timeout") == 0)
            timeoutMs = std::atof(argv[i + 1]) * 1000;
        else if (std::strcmp(argv[i], "--warm-up") == 0)
            warmUp = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--gap") == 0)
            gapMs = std::atof(argv[i + 1]);
        else
            break;
    }
    if (argc - i != 2) {
        std::fprintf(stderr,
                     "usage: keywatch [--timeout S] [--warm-up N] [--gap MS] KEY PRESSES\n");
        return 2;
    }
    const std::string key = argv[i];
    const int presses = std::atoi(argv[i + 1]);
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "keywatch: no display\n");
        return 1;
    }
    int xfixesEvent = 0, xfixesError = 0, major = 0, minor = 0, opcode = 0;
    if (!XFixesQueryExtension(d, &xfixesEvent, &xfixesError)
        || !XTestQueryExtension(d, &opcode, &xfixesError, &major, &minor)) {
        std::fprintf(stderr, "keywatch: the X server lacks XFIXES or XTEST\n");
        return 1;
    }
    const Atom primary = XInternAtom(d, "PRIMARY", False);
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), primary, XFixesSetSelectionOwnerNotifyMask);
    const std::vector<KeyCode> codes = keyCodes(d, key);
    if (codes.empty())
        return 2;
    XSync(d, False);

    std::vector<double> times;
    for (int press = 0; press < warmUp + presses; ++press) {
        if (press > 0) {
            const timespec gap { time_t(gapMs / 1000), long(std::fmod(gapMs, 1000.0) * 1e6) };
            nanosleep(&gap, nullptr);
        }
        // Changes that an earlier press brought late do not count for this one.
        XSync(d, False);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        const double start = nowMs();
        for (const KeyCode code : codes)
            XTestFakeKeyEvent(d, code, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(d, *it, False, CurrentTime);
        XFlush(d);
        if (!waitSelection(d, xfixesEvent, start + timeoutMs)) {
            std::fprintf(stderr, "keywatch: press %d changed no selection\n", press + 1);
            return 1;
        }
        if (press >= warmUp)
            times.push_back(nowMs() - start);
    }
    std::printf("press_ms=%.3f\npress_max_ms=%.3f\n", median(times),
                *std::max_element(times.begin(), times.end()));
    XCloseDisplay(d);
    return 0;
}
