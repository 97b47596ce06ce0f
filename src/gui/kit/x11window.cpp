// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/x11window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <vector>

namespace quorv {

namespace {

// Costs one round trip to the server per name, since the reply is awaited at once. The second
// argument 0 has the server create an atom that does not exist yet, so XCB_ATOM_NONE means that
// the request failed, not that the name is unknown or the window manager lacks the feature.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Returns Qt's own connection, which Qt keeps: callers must neither close nor store it beyond Qt's
// lifetime. The platform name is checked first, and null tells callers that there is no X11 to
// talk to.
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The reply to a request for a CARDINAL or WINDOW property of 32-bit values;
// empty when absent.
QList<quint32> cardinals(xcb_connection_t *connection, xcb_get_property_cookie_t cookie,
                         xcb_atom_t type)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    // A property that is missing or has another type or format leaves the list empty. The reply is
    // null when the request failed, for instance because the window has been destroyed meanwhile.
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The length is given in bytes and the values are 32 bits wide: a reply of 48 bytes holds
        // 12 values.
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i)
            values << data[i];
    }
    free(reply);
    return values;
}

// The screen belongs to the connection's setup data, so it must not be freed.
xcb_screen_t *defaultScreen(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

} // namespace

QByteArray x11DisplayName()
{
    // DISPLAY may also be set in a session where Qt uses another platform, such as Wayland with an
    // X server beside it, so the variable alone does not decide.
    if (!x11Connection())
        return {};
    return qgetenv("DISPLAY");
}

// True means that the request was sent; the window manager may still refuse it, and no answer is
// awaited.
bool requestActivation(quint64 windowId)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE)
        return false;
    const auto window = xcb_window_t(windowId);
    // A window that is gone gives no request.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // The server answers with an error for a window that does not exist, which gives a null reply
    // here. The attributes themselves are not used.
    if (!attributes)
        return false;
    free(attributes);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 2; // from a pager: the user asked for it
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root window with the substructure masks because the window manager
    // selects for those events there. The window it is about stands in message.window, not in the
    // destination.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Requests stay in xcb's output buffer until it is flushed, and no reply is awaited here that
    // would push them out.
    xcb_flush(connection);
    return true;
}

void clearWindowCaption(QWidget *window, const QString &listName)
{
    // windowHandle is tested before winId is called further down, as winId would otherwise create
    // a native window as a side effect.
    if (QGuiApplication::platformName() != u"xcb" || !window->windowHandle())
        return;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const QByteArray utf8Name = listName.toUtf8();
    const QByteArray latin1Name = listName.toLatin1();
    const struct
    {
        const char *property;
        // A reference: the strings above must outlive the table, and the empty values are
        // temporaries that the brace initialization keeps alive as long as names itself.
        const QByteArray &value;
    } names[] = {
        { "_NET_WM_NAME", {} },
        { "_NET_WM_VISIBLE_NAME", {} },
        { "_NET_WM_ICON_NAME", utf8Name },
        { "_NET_WM_VISIBLE_ICON_NAME", utf8Name },
    };
    // The caption names are written as empty text rather than deleted, while the icon names carry
    // listName. Format 8 makes the size a count of bytes, so an "é" counts as two in UTF-8.
    for (const auto &[property, value] : names) {
        const xcb_atom_t name = atom(connection, property);
        if (name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8,
                                uint32_t(value.size()), value.constData());
    }
    // The older properties have the type STRING, which is Latin-1, so they are written apart from
    // the UTF-8 ones: the "é" that took two bytes above takes one here. Text outside Latin-1
    // survives in the UTF-8 names alone.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, "");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_ICON_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(latin1Name.size()), latin1Name.constData());
    xcb_flush(connection);
}

namespace {

// Sends a client message about window to the window manager.
void sendToWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<quint32> data)
{
    xcb_screen_t *screen = defaultScreen(connection);
    // The empty initializer zeroes the data, so values that the caller does not give are sent as
    // 0.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int i = 0;
    // The message has room for five 32-bit values; data must not hold more, as nothing here checks
    // it.
    for (const quint32 value : data)
        message.data.data32[i++] = value;
    // This only queues the message. The caller flushes, so that several messages can go out
    // together.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

// The window has to be visible because these messages ask for a change to a window that the window
// manager already handles; for an unmapped one it would read the properties instead. True means
// sent, not granted.
bool requestPanelWindow(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle() || !window->isVisible())
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (desktop == XCB_ATOM_NONE || state == XCB_ATOM_NONE)
        return false;
    // This value in place of a desktop number stands for all desktops.
    constexpr quint32 AllDesktops = 0xFFFFFFFF;
    constexpr quint32 Add = 1;
    constexpr quint32 FromApplication = 1;
    sendToWindowManager(connection, id, desktop, { AllDesktops, FromApplication });
    // One state message can change two states, so both skip atoms travel together, followed by the
    // source of the request.
    sendToWindowManager(connection, id, state, { Add, skipTaskbar, skipPager, FromApplication });
    xcb_flush(connection);
    return true;
}

bool requestFramePosition(QWidget *window, QPoint topLeft)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle() || !window->isVisible())
        return false;
    const xcb_atom_t moveResize = atom(connection, "_NET_MOVERESIZE_WINDOW");
    if (moveResize == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    // North-west gravity (the frame's corner), x and y given, from a pager.
    message.data.data32[0] = XCB_GRAVITY_NORTH_WEST | (1u << 8) | (1u << 9) | (2u << 12);
    // Coordinates may be negative, left of or above the screen's origin; the cast keeps their
    // bits, so -5 is sent as 0xFFFFFFFB and read back as a signed number.
    message.data.data32[1] = uint32_t(topLeft.x());
    message.data.data32[2] = uint32_t(topLeft.y());
    xcb_send_event(connection, 0, defaultScreen(connection)->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> x11FrameExtents(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    // A window that lost its frame (a dock) may keep the extents of the
    // frame it had: they count only while the window has a parent.
    xcb_query_tree_reply_t *tree
        = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    // A window manager that draws a frame puts the window inside a window of its own, so the
    // parent is then no longer the root.
    const bool framed = tree && tree->parent != tree->root;
    free(tree);
    if (!framed)
        return QMargins();
    const QList<quint32> extents
        = cardinals(connection,
                    xcb_get_property(connection, 0, id, atom(connection, "_NET_FRAME_EXTENTS"),
                                     XCB_ATOM_CARDINAL, 0, 4),
                    XCB_ATOM_CARDINAL);
    // A framed window without the full set of four values is unknown, which differs from the zero
    // margins returned above for a window with no frame.
    if (extents.size() != 4)
        return std::nullopt;
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom.
    // Values of 5, 6, 30, 7 thus become QMargins(5, 30, 6, 7).
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

// Translates the window's own origin to root coordinates, then steps back by the frame's left and
// top. An origin at (105, 130) with extents of 5 and 30 gives a frame at (100, 100).
std::optional<QPoint> x11FramePosition(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, id, defaultScreen(connection)->root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint corner(reply->dst_x, reply->dst_y);
    free(reply);
    // Unknown extents count as zero here, so the result is then the corner of the window without
    // its frame.
    const QMargins extents = x11FrameExtents(window).value_or(QMargins());
    return corner - QPoint(extents.left(), extents.top());
}

bool setDockType(QWidget *window, bool dock)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle())
        return false;
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t normal = atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dockType = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    if (type == XCB_ATOM_NONE || normal == XCB_ATOM_NONE || dockType == XCB_ATOM_NONE)
        return false;
    // Normal after the dock, as Qt lists it after a window's own type.
    const xcb_atom_t types[] = { dockType, normal };
    // Both cases use the one array: a dock writes two atoms from its start, a normal window writes
    // one from its second entry.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), type,
                        XCB_ATOM_ATOM, 32, dock ? 2 : 1, dock ? types : types + 1);
    xcb_flush(connection);
    return true;
}

// Changes the state by a message instead of a window flag, because changing the flag in Qt can
// recreate the native window. The caller must have shown the window first.
bool requestStayOnTop(QWidget *window, bool onTop)
{
    if (QGuiApplication::platformName() != u"xcb" || !window->windowHandle()
        || !window->isVisible())
        return false;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = atom(connection, "_NET_WM_STATE_ABOVE");
    if (state == XCB_ATOM_NONE || above == XCB_ATOM_NONE)
        return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = state;
    message.data.data32[0] = onTop ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    message.data.data32[1] = above;
    // Index 2 could name a second state and stays 0, as there is just one to change.
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace quorv

namespace quorv {

bool onX11()
{
    return x11Connection() != nullptr;
}

// Writes both the 12-value and the 4-value property, so that window managers that know only the
// older one see the same reservation.
bool setWindowStrut(QWidget *window, const bar::Strut &strut)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle())
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t full = atom(connection, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE || full == XCB_ATOM_NONE)
        return false;
    // Zeros rather than no property: some window managers only look again
    // at a reservation that changes, not at one that goes.
    const std::array<quint32, 12> partialValues = strut.partial();
    const std::array<quint32, 4> fullValues = strut.full();
    // With format 32 the length counts values, not bytes, and xcb takes them as packed 32-bit
    // numbers: 12 values are 48 bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32,
                        uint32_t(partialValues.size()), partialValues.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, full, XCB_ATOM_CARDINAL, 32,
                        uint32_t(fullValues.size()), fullValues.data());
    xcb_flush(connection);
    return true;
}

bool deleteWindowStrut(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->windowHandle())
        return false;
    const auto id = xcb_window_t(window->winId());
    // Unlike in setWindowStrut, a missing atom skips just its own property, and the other is still
    // deleted.
    for (const char *name : { "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT" }) {
        const xcb_atom_t property = atom(connection, name);
        if (property != XCB_ATOM_NONE)
            xcb_delete_property(connection, id, property);
    }
    xcb_flush(connection);
    return true;
}

namespace {

// An empty list stands for every way this can fail, which lets x11Monitors go on to Xinerama.
QList<QRect> randrMonitors(xcb_connection_t *connection, xcb_window_t root)
{
    QList<QRect> monitors;
    // The extension data is cached by the connection and belongs to it, so it is not freed, unlike
    // the replies below.
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return monitors;
    // Monitors came with RandR 1.5, so that version is announced and the server's answer checked:
    // 1.4 gives an empty list, 1.5 and 1.6 go on.
    xcb_randr_query_version_reply_t *version = xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    const bool hasMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
    free(version);
    if (!hasMonitors)
        return monitors;
    // The last argument asks for active monitors only.
    xcb_randr_get_monitors_reply_t *reply = xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr);
    if (!reply)
        return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
         xcb_randr_monitor_info_next(&it))
        monitors << QRect(it.data->x, it.data->y, it.data->width, it.data->height);
    free(reply);
    return monitors;
}

QList<QRect> xineramaHeads(xcb_connection_t *connection)
{
    QList<QRect> heads;
    const xcb_query_extension_reply_t *xinerama
        = xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (!xinerama || !xinerama->present)
        return heads;
    // A server can offer the extension while it is switched off, so being present is not enough.
    xcb_xinerama_is_active_reply_t *active
        = xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr);
    const bool isActive = active && active->state;
    free(active);
    if (!isActive)
        return heads;
    xcb_xinerama_query_screens_reply_t *reply = xcb_xinerama_query_screens_reply(
        connection, xcb_xinerama_query_screens(connection), nullptr);
    if (!reply)
        return heads;
    for (auto it = xcb_xinerama_query_screens_screen_info_iterator(reply); it.rem > 0;
         xcb_xinerama_screen_info_next(&it))
        heads << QRect(it.data->x_org, it.data->y_org, it.data->width, it.data->height);
    free(reply);
    return heads;
}

} // namespace

std::optional<QList<QRect>> x11Monitors()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    QList<QRect> monitors = randrMonitors(connection, defaultScreen(connection)->root);
    // RandR's list wins a tie: two monitors against two heads keeps the monitors, one against two
    // takes the heads.
    if (const QList<QRect> heads = xineramaHeads(connection); heads.size() > monitors.size())
        monitors = heads;
    if (monitors.isEmpty())
        return std::nullopt;
    return monitors;
}

namespace {

// The connection's setup keeps the size the root window had at connection
// time: ask the server.
QSize rootSizeOf(xcb_connection_t *connection, xcb_screen_t *root)
{
    xcb_get_geometry_reply_t *reply
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root->root), nullptr);
    // Falls back to the size from connection time when the server gives no answer, so a size is
    // returned in either case.
    const QSize size = reply ? QSize(reply->width, reply->height)
                             : QSize(root->width_in_pixels, root->height_in_pixels);
    free(reply);
    return size;
}

} // namespace

std::optional<QSize> x11RootSize()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    return rootSizeOf(connection, defaultScreen(connection));
}

std::optional<QRect> workAreaWithoutOwnStrut(const QWidget *window, const QRect &screen)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return std::nullopt;
    xcb_screen_t *root = defaultScreen(connection);
    const QSize rootSize = rootSizeOf(connection, root);
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t full = atom(connection, "_NET_WM_STRUT");
    // Without a window manager nothing is reserved: the whole screen.
    const QList<quint32> clients = clientList == XCB_ATOM_NONE
        ? QList<quint32>()
        : cardinals(connection,
                    xcb_get_property(connection, 0, root->root, clientList, XCB_ATOM_WINDOW, 0,
                                     bar::MaxReservingClients + 1),
                    XCB_ATOM_WINDOW);
    // internalWinId does not create a native window, as winId would. It is 0 for a window without
    // one, which matches no client.
    const auto own = quint32(window->internalWinId());
    // Both properties of every client asked for at once, then the replies:
    // one round trip for the lot.
    struct Asked
    {
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t full;
    };
    std::vector<Asked> asked;
    asked.reserve(std::size_t(clients.size()));
    for (const quint32 client : clients) {
        // The list was read one entry past the limit, so that leaving out our own window still
        // allows MaxReservingClients others. The second test holds the limit when our window is
        // not among them.
        if (client == own || asked.size() >= std::size_t(bar::MaxReservingClients))
            continue;
        asked.push_back(
            { xcb_get_property(connection, 0, client, partial, XCB_ATOM_CARDINAL, 0, 12),
              xcb_get_property(connection, 0, client, full, XCB_ATOM_CARDINAL, 0, 4) });
    }
    QList<bar::Strut> struts;
    for (const Asked &cookies : asked) {
        // The 12-value property goes first as it also tells which stretch of an edge is reserved;
        // the 4-value one counts only where the first is absent. A reply that is not needed must
        // be discarded, or it would stay stored in Qt's connection.
        QList<quint32> values = cardinals(connection, cookies.partial, XCB_ATOM_CARDINAL);
        if (values.isEmpty())
            values = cardinals(connection, cookies.full, XCB_ATOM_CARDINAL);
        else
            xcb_discard_reply(connection, cookies.full.sequence);
        // Clients whose values make no strut, such as those with neither property, are left out.
        if (const auto strut = bar::Strut::fromValues(values, rootSize))
            struts << *strut;
    }
    return bar::workArea(screen, rootSize, struts);
}

} // namespace quorv
