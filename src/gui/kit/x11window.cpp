// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/x11window.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <vector>

namespace quorv {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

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
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i)
            values << data[i];
    }
    free(reply);
    return values;
}

xcb_screen_t *defaultScreen(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

} // namespace

QByteArray x11DisplayName()
{
    if (!x11Connection())
        return {};
    return qgetenv("DISPLAY");
}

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
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

void clearWindowCaption(QWidget *window, const QString &listName)
{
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
        const QByteArray &value;
    } names[] = {
        { "_NET_WM_NAME", {} },
        { "_NET_WM_VISIBLE_NAME", {} },
        { "_NET_WM_ICON_NAME", utf8Name },
        { "_NET_WM_VISIBLE_ICON_NAME", utf8Name },
    };
    for (const auto &[property, value] : names) {
        const xcb_atom_t name = atom(connection, property);
        if (name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8,
                                uint32_t(value.size()), value.constData());
    }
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
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int i = 0;
    for (const quint32 value : data)
        message.data.data32[i++] = value;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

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
    constexpr quint32 AllDesktops = 0xFFFFFFFF;
    constexpr quint32 Add = 1;
    constexpr quint32 FromApplication = 1;
    sendToWindowManager(connection, id, desktop, { AllDesktops, FromApplication });
    sendToWindowManager(connection, id, state, { Add, skipTaskbar, skipPager, FromApplication });
    xcb_flush(connection);
    return true;
}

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
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace quorv

namespace quorv {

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
    if (strut.isEmpty()) {
        xcb_delete_property(connection, id, partial);
        xcb_delete_property(connection, id, full);
    } else {
        const std::array<quint32, 12> partialValues = strut.partial();
        const std::array<quint32, 4> fullValues = strut.full();
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32,
                            uint32_t(partialValues.size()), partialValues.data());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, full, XCB_ATOM_CARDINAL, 32,
                            uint32_t(fullValues.size()), fullValues.data());
    }
    xcb_flush(connection);
    return true;
}

namespace {

// The connection's setup keeps the size the root window had at connection
// time: ask the server.
QSize rootSizeOf(xcb_connection_t *connection, xcb_screen_t *root)
{
    xcb_get_geometry_reply_t *reply
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root->root), nullptr);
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
        if (client == own || asked.size() >= std::size_t(bar::MaxReservingClients))
            continue;
        asked.push_back(
            { xcb_get_property(connection, 0, client, partial, XCB_ATOM_CARDINAL, 0, 12),
              xcb_get_property(connection, 0, client, full, XCB_ATOM_CARDINAL, 0, 4) });
    }
    QList<bar::Strut> struts;
    for (const Asked &cookies : asked) {
        QList<quint32> values = cardinals(connection, cookies.partial, XCB_ATOM_CARDINAL);
        if (values.isEmpty())
            values = cardinals(connection, cookies.full, XCB_ATOM_CARDINAL);
        else
            xcb_discard_reply(connection, cookies.full.sequence);
        if (const auto strut = bar::Strut::fromValues(values, rootSize))
            struts << *strut;
    }
    return bar::workArea(screen, rootSize, struts);
}

} // namespace quorv
