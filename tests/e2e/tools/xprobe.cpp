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
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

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
    fprintf(stderr, "usage: xprobe panel SIDE SIZE | startup-watch | cursor | window NAME\n");
    return 2;
}
