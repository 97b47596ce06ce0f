// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/x11rootwatch.h"

#include "base/launch/startupnotify.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorv {

namespace {

constexpr uint32_t WindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

} // namespace

X11RootWatch *X11RootWatch::instance()
{
    static X11RootWatch *watch = nullptr;
    static bool tried = false;
    if (tried)
        return watch;
    tried = true;
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    watch = new X11RootWatch(connection, screen);
    // Gone with the application; instance() then answers nullptr.
    QObject::connect(qApp, &QObject::destroyed, [] { watch = nullptr; });
    watch->setParent(qApp);
    return watch;
}

X11RootWatch::X11RootWatch(xcb_connection_t *connection, int screen)
    : m_connection(connection)
    , m_screen(screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *root = it.data;
    m_root = root->root;
    m_clientList = atom("_NET_CLIENT_LIST");
    m_strut = atom("_NET_WM_STRUT");
    m_strutPartial = atom("_NET_WM_STRUT_PARTIAL");
    m_infoBegin = atom("_NET_STARTUP_INFO_BEGIN");
    m_info = atom("_NET_STARTUP_INFO");

    // The root's size comes with its ConfigureNotify; monitors that come
    // and go with RandR's notifications.
    const uint32_t rootEvents[] = { WindowEvents | XCB_EVENT_MASK_STRUCTURE_NOTIFY };
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, rootEvents);
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr && randr->present) {
        free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5),
                                           nullptr));
        m_randrEvent = randr->first_event;
        xcb_randr_select_input(connection, m_root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    m_sender = xcb_generate_id(connection);
    const uint32_t senderValues[] = { 1, WindowEvents }; // override-redirect, events
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_sender, m_root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, senderValues);
    updateClients(false);
    xcb_flush(connection);

    m_notifier
        = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11RootWatch::readEvents);
}

X11RootWatch::~X11RootWatch()
{
    for (void *event : m_held)
        free(event);
    xcb_disconnect(m_connection);
}

quint32 X11RootWatch::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const quint32 result = reply ? reply->atom : 0;
    free(reply);
    return result;
}

quint32 X11RootWatch::serverTime()
{
    // A property change on our own window comes back with the server's time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_sender, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(m_connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if (notify->window == m_sender) {
                const quint32 time = notify->time;
                free(event);
                if (!m_held.empty())
                    QTimer::singleShot(0, this, &X11RootWatch::readEvents);
                return time;
            }
        }
        m_held.push_back(event);
    }
    return 0; // the connection broke: the current time
}

void X11RootWatch::sendStartupMessage(const QByteArray &message)
{
    bool first = true;
    for (const auto &piece : startup::chunks(message)) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = m_sender;
        event.type = first ? m_infoBegin : m_info;
        memcpy(event.data.data8, piece.data(), piece.size());
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
        first = false;
    }
    xcb_flush(m_connection);
}

QByteArray X11RootWatch::startupIdOf(quint32 window)
{
    const xcb_atom_t property = atom("_NET_STARTUP_ID");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    QByteArray id;
    if (reply && reply->format == 8)
        id = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));
    free(reply);
    return id;
}

void X11RootWatch::readEvents()
{
    while (!m_held.empty()) {
        void *event = m_held.front();
        m_held.pop_front();
        handle(event);
        free(event);
    }
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        free(event);
    }
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

void X11RootWatch::handle(const void *generic)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(generic);
    const int type = event->response_type & 0x7f;
    if (m_randrEvent != 0
        && (type == m_randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY
            || type == m_randrEvent + XCB_RANDR_NOTIFY)) {
        Q_EMIT screensChanged();
        return;
    }
    switch (type) {
    case XCB_CONFIGURE_NOTIFY:
        if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == m_root)
            Q_EMIT screensChanged();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->window == m_root && notify->atom == m_clientList)
            updateClients(true);
        else if (notify->window != m_root
                 && (notify->atom == m_strut || notify->atom == m_strutPartial))
            Q_EMIT strutsChanged();
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->format != 8 || (message->type != m_infoBegin && message->type != m_info))
            break;
        if (message->type == m_infoBegin)
            m_partial[message->window].clear();
        else if (!m_partial.count(message->window))
            break; // the rest of a message whose beginning we did not see
        QByteArray &text = m_partial[message->window];
        const char *data = reinterpret_cast<const char *>(message->data.data8);
        const void *end = memchr(data, '\0', 20);
        text.append(data, end ? static_cast<const char *>(end) - data : 20);
        if (end) {
            const QByteArray complete = text;
            m_partial.erase(message->window);
            Q_EMIT startupMessage(complete);
        } else if (text.size() > 4096) {
            m_partial.erase(message->window); // no end in sight: not a message
        }
        break;
    }
    default:
        break;
    }
}

void X11RootWatch::updateClients(bool tell)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 1 << 16),
        nullptr);
    QSet<quint32> now;
    if (reply && reply->format == 32) {
        const auto *ids = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < n; ++i)
            now.insert(ids[i]);
    }
    free(reply);
    QList<quint32> added;
    for (const quint32 window : now) {
        if (m_clients.contains(window))
            continue;
        added << window;
        // Their edge reservations may change later.
        const uint32_t events[] = { WindowEvents };
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, events);
    }
    const bool changed = !added.isEmpty() || now.size() != m_clients.size() + added.size();
    m_clients = now;
    xcb_flush(m_connection);
    if (!tell || !changed)
        return;
    if (!added.isEmpty())
        Q_EMIT clientsAdded(added);
    Q_EMIT strutsChanged();
}

} // namespace quorv
