// SPDX-License-Identifier: GPL-3.0-or-later
// A small X client for the end-to-end tests, with what the usual tools do not
// show:
//   xprobe panel top|bottom|left|right SIZE   maps a dock window at that edge
//       that reserves SIZE pixels of it, prints its id and stays until killed
//   xprobe startup-watch   prints every startup-notification message sent to
//       the root window, one a line (after a first line "ready")
//   xprobe cursor          prints the size and a digest of the pointer's shape
//   xprobe window NAME     maps a window titled NAME that carries the
//       DESKTOP_STARTUP_ID of its environment as _NET_STARTUP_ID, and stays
//   xprobe startup-flood COUNT   sends COUNT beginnings of startup-notification
//       messages that never end, each naming another window, and prints "sent"
//   xprobe startup-send TEXT     sends TEXT as a whole startup-notification
//       message
//   xprobe clients COUNT [RATE]  puts COUNT window ids (of no window) after the
//       window manager's own in _NET_CLIENT_LIST, prints "ready" and keeps
//       them there until killed; with RATE, changes the list RATE times a
//       second instead (the last window goes and comes back)
//   xprobe silent-drag WINDOW X Y MOVES   drags files to WINDOW as another
//       program would (XdndTypeList with text/uri-list, the selection owned)
//       at root X,Y and MOVES moves near it, then drops, but never answers a
//       request for the data; prints each move's and the drop's answer time
//   xprobe maps    prints "ready", then "map ID TYPE WxH+X+Y" when a window made
//       on the root is mapped (TYPE the end of its first _NET_WM_WINDOW_TYPE in
//       lower case, or none; the place it was made with) and "gone ID" when it
//       is unmapped or destroyed, until killed
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

int panel(xcb_connection_t *c, xcb_screen_t *s, const std::string &side, int size)
{
    const int w = s->width_in_pixels, h = s->height_in_pixels;
    int x = 0, y = 0, width = w, height = size;
    uint32_t strut[12] = {};
    if (side == "top") {
        strut[2] = uint32_t(size), strut[8] = 0, strut[9] = uint32_t(w - 1);
    } else if (side == "bottom") {
        y = h - size;
        strut[3] = uint32_t(size), strut[10] = 0, strut[11] = uint32_t(w - 1);
    } else if (side == "left") {
        width = size, height = h;
        strut[0] = uint32_t(size), strut[4] = 0, strut[5] = uint32_t(h - 1);
    } else if (side == "right") {
        x = w - size, width = size, height = h;
        strut[1] = uint32_t(size), strut[6] = 0, strut[7] = uint32_t(h - 1);
    } else {
        fprintf(stderr, "unknown side %s\n", side.c_str());
        return 2;
    }
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = { s->white_pixel };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, s->root, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5,
                        "panel");
    xcb_map_window(c, win);
    xcb_flush(c);
    printf("0x%x\n", win);
    fflush(stdout);
    while (xcb_generic_event_t *e = xcb_wait_for_event(c))
        free(e);
    return 0;
}

int startupWatch(xcb_connection_t *c, xcb_screen_t *s)
{
    const uint32_t mask[] = { XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, mask);
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // selected from here on
    printf("ready\n");
    fflush(stdout);
    std::map<xcb_window_t, std::string> partial;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
            if (m->format == 8 && (m->type == begin || m->type == more)) {
                std::string &text = partial[m->window];
                if (m->type == begin)
                    text.clear();
                for (const char ch : m->data.data8) {
                    if (ch == '\0') {
                        printf("%s\n", text.c_str());
                        fflush(stdout);
                        partial.erase(m->window);
                        break;
                    }
                    text += ch;
                }
            }
        }
        free(e);
    }
    return 0;
}

int window(xcb_connection_t *c, xcb_screen_t *s, const char *name)
{
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = { s->white_pixel };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, s->root, 200, 200, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(strlen(name)), name);
    if (const char *id = getenv("DESKTOP_STARTUP_ID"))
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_STARTUP_ID"),
                            atom(c, "UTF8_STRING"), 8, uint32_t(strlen(id)), id);
    xcb_map_window(c, win);
    xcb_flush(c);
    while (xcb_generic_event_t *e = xcb_wait_for_event(c))
        free(e);
    return 0;
}

void sync(xcb_connection_t *c)
{
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_window_t smallWindow(xcb_connection_t *c, xcb_window_t parent)
{
    const xcb_window_t win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, parent, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return win;
}

void sendStartup(xcb_connection_t *c, xcb_screen_t *s, xcb_window_t from, bool first,
                 const char *piece)
{
    static const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    static const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = from;
    event.type = first ? begin : more;
    memcpy(event.data.data8, piece, 20);
    xcb_send_event(c, 0, s->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char *>(&event));
}

int startupFlood(xcb_connection_t *c, xcb_screen_t *s, long count)
{
    char piece[21];
    for (long i = 0; i < count; ++i) {
        // Twenty bytes without a NUL: the message goes on.
        snprintf(piece, sizeof piece, "new: ID=flood%07ld", i % 10000000);
        sendStartup(c, s, xcb_window_t(0x10000000 + i), true, piece);
    }
    sync(c);
    printf("sent\n");
    fflush(stdout);
    return 0;
}

int startupSend(xcb_connection_t *c, xcb_screen_t *s, const std::string &text)
{
    const xcb_window_t from = smallWindow(c, s->root);
    for (size_t at = 0; at <= text.size(); at += 20) {
        char piece[20] = {};
        memcpy(piece, text.data() + at, std::min<size_t>(20, text.size() - at));
        sendStartup(c, s, from, at == 0, piece);
    }
    sync(c);
    return 0;
}

std::vector<xcb_window_t> windowList(xcb_connection_t *c, xcb_window_t root, xcb_atom_t property)
{
    std::vector<xcb_window_t> list;
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 1 << 20), nullptr);
    if (r && r->format == 32) {
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
        list.assign(ids, ids + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return list;
}

int clients(xcb_connection_t *c, xcb_screen_t *s, int count, int rate)
{
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    // Ids of ours that name no window: tens of thousands of real windows
    // would slow down every client that walks the window tree.
    std::vector<xcb_window_t> ours;
    for (int i = 0; i < count; ++i)
        ours.push_back(xcb_generate_id(c));
    const std::vector<xcb_window_t> lowest(ours.begin(), ours.end());
    // The window manager's clients first, then ours; without the last one
    // when short.
    const auto put = [&](bool shortened) {
        // Read and written with the server grabbed, so that a list the window
        // manager writes in between is not lost.
        xcb_grab_server(c);
        std::vector<xcb_window_t> all;
        for (const xcb_window_t w : windowList(c, s->root, list)) {
            if (w < lowest.front() || w > lowest.back())
                all.push_back(w);
        }
        all.insert(all.end(), ours.begin(), ours.end() - (shortened ? 1 : 0));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, list, XCB_ATOM_WINDOW, 32,
                            uint32_t(all.size()), all.data());
        xcb_ungrab_server(c);
        xcb_flush(c);
        return all.size();
    };
    const uint32_t mask[] = { XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, mask);
    size_t written = put(false);
    sync(c);
    printf("ready\n");
    fflush(stdout);
    if (rate > 0) {
        // RATE changes a second, whatever each one takes.
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (bool shortened = true;; shortened = !shortened) {
            next.tv_nsec += 1000000000L / rate;
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            put(shortened);
            while (xcb_generic_event_t *e = xcb_poll_for_event(c))
                free(e);
            if (xcb_connection_has_error(c))
                return 1;
        }
    }
    // The window manager writes its own list as its clients change: ours go
    // back in after it.
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *n = reinterpret_cast<const xcb_property_notify_event_t *>(e);
            if (n->atom == list && windowList(c, s->root, list).size() != written)
                written = put(false);
        }
        free(e);
    }
    return 0;
}

double millisecondsSince(const timespec &start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) * 1e3 + double(now.tv_nsec - start.tv_nsec) / 1e6;
}

// Waits up to limit milliseconds for a client message of type on our window;
// counts the requests for the selection's data meanwhile (never answered).
// The message, or nullptr when none came.
xcb_client_message_event_t *awaitMessage(xcb_connection_t *c, xcb_atom_t type, int limit,
                                         int &requests)
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            const int kind = e->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST) {
                ++requests; // and never answered
            } else if (kind == XCB_CLIENT_MESSAGE
                       && reinterpret_cast<xcb_client_message_event_t *>(e)->type == type) {
                return reinterpret_cast<xcb_client_message_event_t *>(e);
            }
            free(e);
        }
        const double left = limit - millisecondsSince(start);
        if (left <= 0 || xcb_connection_has_error(c))
            return nullptr;
        pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
        poll(&fd, 1, int(left) + 1);
    }
}

int silentDrag(xcb_connection_t *c, xcb_screen_t *s, xcb_window_t target, int x, int y, int moves)
{
    const xcb_window_t source = smallWindow(c, s->root);
    const xcb_atom_t types[] = { atom(c, "text/uri-list"), atom(c, "text/plain"),
                                 atom(c, "UTF8_STRING"), atom(c, "STRING") };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, source, atom(c, "XdndTypeList"), XCB_ATOM_ATOM,
                        32, 4, types);
    xcb_set_selection_owner(c, source, atom(c, "XdndSelection"), XCB_CURRENT_TIME);
    const xcb_atom_t status = atom(c, "XdndStatus");
    const xcb_atom_t finished = atom(c, "XdndFinished");
    const auto send = [&](const char *name, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4) {
        xcb_client_message_event_t m {};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = target;
        m.type = atom(c, name);
        m.data.data32[0] = source;
        m.data.data32[1] = d1;
        m.data.data32[2] = d2;
        m.data.data32[3] = d3;
        m.data.data32[4] = d4;
        xcb_send_event(c, 0, target, 0, reinterpret_cast<const char *>(&m));
        xcb_flush(c);
    };
    // Version 5, more than three types: the target reads XdndTypeList.
    send("XdndEnter", (5u << 24) | 1u, types[0], types[1], types[2]);
    const xcb_atom_t copy = atom(c, "XdndActionCopy");
    int requests = 0;
    double longest = 0;
    for (int i = 0; i < moves; ++i) {
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        const int dy = i % 7 - 3; // a hand's wobble
        send("XdndPosition", 0, uint32_t(x << 16 | (y + dy)), XCB_CURRENT_TIME, copy);
        xcb_client_message_event_t *answer = awaitMessage(c, status, 20000, requests);
        const double ms = millisecondsSince(start);
        longest = std::max(longest, ms);
        printf("move %d %.1f ms %s\n", i, ms,
               answer ? (answer->data.data32[1] & 1 ? "accepted" : "refused") : "no answer");
        fflush(stdout);
        if (!answer)
            return 1;
        free(answer);
    }
    printf("longest move %.1f ms, %d data requests\n", longest, requests);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    send("XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
    xcb_client_message_event_t *answer = awaitMessage(c, finished, 30000, requests);
    printf("drop %.1f ms %s, %d data requests\n", millisecondsSince(start),
           answer ? (answer->data.data32[1] & 1 ? "accepted" : "refused") : "no answer", requests);
    fflush(stdout);
    free(answer);
    return answer ? 0 : 1;
}

int cursor(xcb_connection_t *c)
{
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    xcb_xfixes_get_cursor_image_reply_t *r
        = xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (!r) {
        fprintf(stderr, "no cursor image\n");
        return 1;
    }
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_cursor_image(r);
    const int n = xcb_xfixes_get_cursor_image_cursor_image_length(r);
    uint64_t digest = 1469598103934665603ull; // FNV-1a
    for (int i = 0; i < n; ++i) {
        digest ^= pixels[i];
        digest *= 1099511628211ull;
    }
    printf("%ux%u %016llx\n", r->width, r->height, static_cast<unsigned long long>(digest));
    free(r);
    return 0;
}

// The windows made on the root, as they are mapped and go; a window that
// lives for a moment is seen too, since its events wait in the queue.
int maps(xcb_connection_t *c, xcb_screen_t *s)
{
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, &rootMask);
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    std::map<xcb_window_t, std::string> made; // window: the place it was made with
    std::map<xcb_window_t, bool> shown;
    const auto mapped = [&](xcb_window_t w) {
        if (shown[w])
            return;
        shown[w] = true;
        std::string type = "none";
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 1), nullptr);
        if (r && xcb_get_property_value_length(r) >= 4) {
            const xcb_atom_t first = *static_cast<xcb_atom_t *>(xcb_get_property_value(r));
            xcb_get_atom_name_reply_t *n
                = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, first), nullptr);
            if (n) {
                std::string name(xcb_get_atom_name_name(n),
                                 size_t(xcb_get_atom_name_name_length(n)));
                type = name.substr(name.rfind('_') + 1);
                for (char &ch : type)
                    ch = char(tolower(ch));
                free(n);
            }
        }
        free(r);
        printf("map 0x%x %s %s\n", w, type.c_str(), made[w].c_str());
        fflush(stdout);
    };
    xcb_flush(c);
    printf("ready\n");
    fflush(stdout);
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_create_notify_event_t *>(e);
            if (ev->parent == s->root && !ev->override_redirect) {
                char place[64];
                snprintf(place, sizeof place, "%ux%u+%d+%d", ev->width, ev->height, ev->x, ev->y);
                made[ev->window] = place;
                shown[ev->window] = false; // an id of a window that went is given again
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &mask);
                // A map before the selection took is seen in the window's state.
                xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(
                    c, xcb_get_window_attributes(c, ev->window), nullptr);
                if (a && a->map_state != XCB_MAP_STATE_UNMAPPED)
                    mapped(ev->window);
                free(a);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_map_notify_event_t *>(e);
            if (ev->event == ev->window && made.count(ev->window))
                mapped(ev->window);
            break;
        }
        case XCB_UNMAP_NOTIFY:
        case XCB_DESTROY_NOTIFY: {
            // Both carry the event's and the window's ids in the same places.
            auto *ev = reinterpret_cast<xcb_unmap_notify_event_t *>(e);
            if (ev->event == ev->window && shown[ev->window] && made.erase(ev->window)) {
                printf("gone 0x%x\n", ev->window);
                fflush(stdout);
            }
            break;
        }
        }
        free(e);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "panel" && argc == 4)
        return panel(c, it.data, argv[2], atoi(argv[3]));
    if (mode == "startup-watch")
        return startupWatch(c, it.data);
    if (mode == "cursor")
        return cursor(c);
    if (mode == "window" && argc == 3)
        return window(c, it.data, argv[2]);
    if (mode == "startup-flood" && argc == 3)
        return startupFlood(c, it.data, atol(argv[2]));
    if (mode == "startup-send" && argc == 3)
        return startupSend(c, it.data, argv[2]);
    if (mode == "clients" && (argc == 3 || argc == 4))
        return clients(c, it.data, atoi(argv[2]), argc == 4 ? atoi(argv[3]) : 0);
    if (mode == "maps")
        return maps(c, it.data);
    if (mode == "silent-drag" && argc == 6)
        return silentDrag(c, it.data, xcb_window_t(strtoul(argv[2], nullptr, 0)), atoi(argv[3]),
                          atoi(argv[4]), atoi(argv[5]));
    fprintf(stderr,
            "usage: xprobe panel SIDE SIZE | startup-watch | cursor | window NAME\n"
            "       | startup-flood COUNT | startup-send TEXT | clients COUNT [RATE]\n"
            "       | silent-drag WINDOW X Y MOVES | maps\n");
    return 2;
}
