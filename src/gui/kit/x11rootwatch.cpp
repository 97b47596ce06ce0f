// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/kit/x11rootwatch.h"

#include "base/bar/edgereservation.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/randr.h>

#include <malloc.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace quorv {

namespace {

// Watches the X root window over a connection of its own, apart from the toolkit's, and turns what
// happens there into signals. The socket notifier runs readEvents, which passes events to handle;
// startup messages and screen changes are told from there, while client list and strut changes are
// gathered by scheduleLook and worked off together in look. serverTime and dropData instead block
// in awaitEvent until their answer comes. Other events arriving meanwhile still go through handle,
// but completed startup messages wait in m_held until the next readEvents.
constexpr uint32_t WindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;

} // namespace

std::unique_ptr<X11RootWatch> X11RootWatch::open()
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    // xcb_connect reports failure through the connection's error state, and even a failed
    // connection has to be disconnected to free it.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11RootWatch>(new X11RootWatch(connection, screen));
}

X11RootWatch::X11RootWatch(xcb_connection_t *connection, int screen)
    : m_connection(connection)
    , m_screen(screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect gave the number of the display's default screen; the setup lists the screens in
    // order, so stepping that many times reaches its root.
    for (int i = 0; i < screen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    xcb_screen_t *root = it.data;
    m_root = root->root;
    m_clientList = atom("_NET_CLIENT_LIST");
    m_strut = atom("_NET_WM_STRUT");
    m_strutPartial = atom("_NET_WM_STRUT_PARTIAL");
    m_infoBegin = atom("_NET_STARTUP_INFO_BEGIN");
    m_info = atom("_NET_STARTUP_INFO");
    m_startupId = atom("_NET_STARTUP_ID");
    m_clock.start();

    // The root's size comes with its ConfigureNotify; monitors that come
    // and go with RandR's notifications.
    const uint32_t rootEvents[] = { WindowEvents | XCB_EVENT_MASK_STRUCTURE_NOTIFY };
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, rootEvents);
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr && randr->present) {
        // The request tells the server which RandR version this client speaks. The reply itself is
        // not needed, only waited for and freed.
        free(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5),
                                           nullptr));
        // The server assigns an extension's event numbers at run time, so handle adds this base to
        // the RandR constants.
        m_randrEvent = randr->first_event;
        xcb_randr_select_input(connection, m_root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                   | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    // This window is never mapped. It is the sender that receivers use to put the pieces of a
    // startup message together, and its property changes give serverTime its time stamps.
    m_sender = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits, override-redirect before the event
    // mask, whatever the order in the flags expression.
    const uint32_t senderValues[] = { 1, WindowEvents }; // override-redirect, events
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_sender, m_root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, senderValues);
    // Windows already open are taken in silently, so that clientsAdded later reports new ones
    // only.
    updateClients(false);
    xcb_flush(connection);
    m_sinceLook.start();
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, &X11RootWatch::look);

    m_notifier
        = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11RootWatch::readEvents);
}

X11RootWatch::~X11RootWatch()
{
    xcb_disconnect(m_connection);
}

// Creates the atom when the server does not know it yet. Each call waits for a round trip; a
// failed one gives 0.
quint32 X11RootWatch::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const quint32 result = reply ? reply->atom : 0;
    free(reply);
    return result;
}

// Blocks until the server answers, with no time limit. Appending zero bytes leaves the property's
// content as it is but still raises the PropertyNotify that carries the time.
quint32 X11RootWatch::serverTime()
{
    // A property change on our own window comes back with the server's time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_sender, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(m_connection);
    void *event = awaitEvent(
        [this](const void *generic) {
            // The top bit of response_type marks events sent by another client; masking it off
            // leaves the event's type.
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(generic);
            return (notify->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && notify->window == m_sender && notify->atom == XCB_ATOM_WM_NAME;
        },
        -1);
    if (!event)
        return 0; // the connection broke: the current time
    const quint32 time = static_cast<xcb_property_notify_event_t *>(event)->time;
    free(event);
    return time;
}

// Returns the first event that done accepts, which the caller must free, or nullptr when limit
// milliseconds have passed or the connection broke; a negative limit waits without end. Callers
// flush their request first, since poll only waits on the socket and sends nothing.
void *X11RootWatch::awaitEvent(const std::function<bool(const void *)> &done, int limit)
{
    QElapsedTimer waited;
    waited.start();
    void *found = nullptr;
    while (!found && !xcb_connection_has_error(m_connection)) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            // The time left is worked out anew in each round, as poll may wake for other events:
            // with a limit of 500 and 120 ms gone, it waits 380 more.
            const qint64 left = limit < 0 ? -1 : limit - waited.elapsed();
            if (limit >= 0 && left <= 0)
                break;
            pollfd socket { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            poll(&socket, 1, int(left));
            continue;
        }
        if (done(event)) {
            found = event;
        } else {
            // Taken in now, told later: the caller is in the middle of a start
            // or a drop.
            handle(event, false);
            free(event);
        }
    }
    // The socket may stay silent from here on, so the held messages need a readEvents of their
    // own, run once the caller is back in the event loop.
    if (!m_held.empty())
        QTimer::singleShot(0, this, &X11RootWatch::readEvents);
    return found;
}

// Gives no value when the source does not answer within limit, sends in pieces, uses another
// format than bytes, or has more than MaxDropData bytes. An empty answer is a value: an empty
// array.
std::optional<QByteArray> X11RootWatch::dropData(quint32 window, const char *format, int limit)
{
    const xcb_atom_t selection = atom("XdndSelection");
    const xcb_atom_t target = atom(format);
    const xcb_atom_t property = atom("QUORVELL_DROP");
    const xcb_atom_t incremental = atom("INCR");
    // The window the drop went to asks: sources match the request to their
    // drop by it. Its answer comes to the window's owner (the toolkit), so
    // the property the data is put into is watched here.
    const uint32_t watch[] = { XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, watch);
    // An old value is cleared before asking, so what is read below comes from this request. The
    // deletion raises a PropertyNotify too, which the test for XCB_PROPERTY_NEW_VALUE passes over.
    xcb_delete_property(m_connection, window, property);
    xcb_convert_selection(m_connection, window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    void *event = awaitEvent(
        [window, property](const void *generic) {
            const auto *notify = static_cast<const xcb_property_notify_event_t *>(generic);
            return (notify->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window
                && notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
        },
        limit);
    // Event masks are kept per client, so this ends our watching only and leaves the toolkit's
    // selection on the window alone.
    const uint32_t none[] = { 0 };
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, none);
    std::optional<QByteArray> data;
    if (event) {
        free(event);
        // The length counts units of four bytes, hence the division. bytes_after tells what did
        // not fit, and a cut list is refused rather than used in part.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             MaxDropData / 4),
            nullptr);
        // Data in pieces (INCR) is larger than any list of files dropped.
        if (reply && reply->type != incremental && reply->format == 8 && reply->bytes_after == 0)
            data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        free(reply);
    }
    xcb_delete_property(m_connection, window, property);
    xcb_flush(m_connection);
    return data;
}

void X11RootWatch::sendStartupMessage(const QByteArray &message)
{
    bool first = true;
    // The type tells receivers where a message starts: the first piece goes out as m_infoBegin,
    // the others as m_info. A piece must fit the 20 bytes of data8.
    for (const auto &piece : startup::chunks(message)) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = m_sender;
        event.type = first ? m_infoBegin : m_info;
        memcpy(event.data.data8, piece.data(), piece.size());
        // Reaches every client that selected property changes on the root, this connection
        // included, so our own messages come back through handle.
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
        first = false;
    }
    xcb_flush(m_connection);
}

// The result has one entry per window, in the same order; a window that is gone or has no id gives
// an empty one. Ids are read up to 1024 bytes (256 units of four).
QList<QByteArray> X11RootWatch::startupIdsOf(const QList<quint32> &windows)
{
    // All requests first, then the replies: one round trip for the lot.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(std::size_t(windows.size()));
    for (const quint32 window : windows)
        cookies.push_back(xcb_get_property(m_connection, 0, window, m_startupId,
                                           XCB_GET_PROPERTY_TYPE_ANY, 0, 256));
    QList<QByteArray> ids;
    ids.reserve(windows.size());
    for (const xcb_get_property_cookie_t cookie : cookies) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        QByteArray id;
        if (reply && reply->format == 8)
            id = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                            xcb_get_property_value_length(reply));
        free(reply);
        ids << id;
    }
    return ids;
}

void X11RootWatch::readEvents()
{
    // A client that floods the root window with messages does not keep the
    // event loop here: the rest comes after the other events.
    while (!m_held.empty()) {
        // Taken out before the signal, because a slot may call serverTime, whose wait can add to
        // m_held or drop from it. Held messages go out before new events are read, which keeps
        // them in order of arrival.
        const QByteArray message = std::move(m_held.front());
        m_held.pop_front();
        Q_EMIT startupMessage(message);
    }
    int budget = EventsPerRead;
    // The final value of budget tells how the loop ended. With a budget of 3, three events leave
    // -1, meaning more may wait; two events and then an empty queue leave 0.
    while (budget-- > 0) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event)
            break;
        handle(event, true);
        free(event);
        ++m_burst;
    }
    // The queue ran dry, so the burst, which may have spread over several rounds, is over. After a
    // large one the freed heap memory is handed back to the system, half a second later.
    if (budget >= 0) {
        if (m_burst >= BurstToTrim)
            QTimer::singleShot(500, this, [] { ::malloc_trim(0); });
        m_burst = 0;
    }
    // A broken socket stays readable, and the notifier would keep firing without end.
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    // The socket may say nothing more about events xcb has read already.
    if (budget < 0 && !m_moreQueued) {
        m_moreQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_moreQueued = false;
            readEvents();
        });
    }
}

// Sorts one event; the caller keeps ownership and frees it. tell decides about completed startup
// messages only: they are emitted at once or put into m_held.
void X11RootWatch::handle(const void *generic, bool tell)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(generic);
    const int type = event->response_type & 0x7f;
    // Checked before the switch because these numbers are known only at run time; a base of 0
    // means there is no RandR.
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
        // The root's property is the client list; a strut on any other window is a changed edge
        // reservation. Both may come in quick succession, so they are only noted here.
        if (notify->window == m_root && notify->atom == m_clientList)
            scheduleLook(true);
        else if (notify->window != m_root
                 && (notify->atom == m_strut || notify->atom == m_strutPartial))
            scheduleLook(false);
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (message->format != 8 || (message->type != m_infoBegin && message->type != m_info))
            break;
        std::array<char, 20> piece {};
        memcpy(piece.data(), message->data.data8, piece.size());
        // Pieces from several senders may arrive interleaved, so the sender's window goes along
        // with each; a result comes back only once a message is whole.
        const auto complete = m_messages.add(message->window, message->type == m_infoBegin, piece,
                                             m_clock.elapsed());
        if (complete && tell) {
            Q_EMIT startupMessage(*complete);
        } else if (complete) {
            // When the queue is full the oldest message gives way, so a long wait cannot make it
            // grow without bound.
            if (m_held.size() >= HeldMessages)
                m_held.pop_front();
            m_held.push_back(*complete);
        }
        break;
    }
    default:
        break;
    }
}

// Keeps looks at least SettleInterval apart. If that were 100 ms and the last look 30 ms ago, the
// timer gets 70; after 250 ms it gets 0. A running timer is not restarted, so steady changes
// cannot put the look off forever.
void X11RootWatch::scheduleLook(bool clientList)
{
    m_listChanged = m_listChanged || clientList;
    m_strutChanged = m_strutChanged || !clientList;
    if (!m_settle->isActive())
        m_settle->start(int(std::max<qint64>(0, SettleInterval - m_sinceLook.elapsed())));
}

void X11RootWatch::look()
{
    m_sinceLook.restart();
    // The flags are cleared before the work, so a change noted while slots run schedules another
    // look.
    const bool listChanged = std::exchange(m_listChanged, false) && updateClients(true);
    // The exchange has to stand left of the ||: behind a true listChanged it would be skipped, and
    // the flag would stay set.
    if (std::exchange(m_strutChanged, false) || listChanged)
        Q_EMIT strutsChanged();
}

QList<quint32> X11RootWatch::clientsLookedAt()
{
    // The first ones, which may reserve edges, and the newest, which may be
    // the windows of programs we started; the rest of a longer list is not
    // read.
    const auto read = [this](uint32_t offset, uint32_t length, QList<quint32> &into) {
        xcb_get_property_reply_t *reply
            = xcb_get_property_reply(m_connection,
                                     xcb_get_property(m_connection, 0, m_root, m_clientList,
                                                      XCB_ATOM_WINDOW, offset, length),
                                     nullptr);
        uint32_t after = 0;
        if (reply && reply->format == 32) {
            const auto *ids = static_cast<const quint32 *>(xcb_get_property_value(reply));
            into.append(QList<quint32>(ids, ids + xcb_get_property_value_length(reply) / 4));
            after = reply->bytes_after / 4;
        }
        free(reply);
        return after;
    };
    QList<quint32> list;
    const auto first = uint32_t(bar::MaxReservingClients);
    const uint32_t rest = read(0, first, list);
    if (rest > 0) {
        // With 10 first windows, 30 in the list and at most 8 told, rest is 20 and the second read
        // starts at 10 + 20 - 8 = 22, the last eight. A rest of 8 or fewer is read whole, without
        // a gap.
        const uint32_t newest = std::min(rest, uint32_t(MaxClientsTold));
        read(first + rest - newest, newest, list);
    }
    return list;
}

// Replaces the known set by the windows looked at now and returns whether it differs. Windows new
// to the set are collected in list order.
bool X11RootWatch::updateClients(bool tell)
{
    const QList<quint32> list = clientsLookedAt();
    QSet<quint32> now;
    now.reserve(list.size());
    QList<quint32> added;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const quint32 window = list[i];
        // The two reads are separate requests, so a list that shifts between them can give a
        // window twice.
        if (now.contains(window))
            continue;
        now.insert(window);
        if (m_clients.contains(window))
            continue;
        added << window;
        // Their edge reservations may change later; only those of the
        // first ones count.
        if (i < bar::MaxReservingClients) {
            const uint32_t events[] = { WindowEvents };
            xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, events);
        }
    }
    // With nothing added, the new set lies within the old one, so equal sizes mean equal sets.
    // From {1, 2, 3} to {1, 2} nothing is added, but 2 differs from 3.
    const bool changed = !added.isEmpty() || now.size() != m_clients.size();
    m_clients = std::move(now);
    xcb_flush(m_connection);
    // Sent after m_clients is up to date, and limited to the newest: with 11 added and a limit of
    // 8, mid(3) leaves out the first three.
    if (tell && !added.isEmpty())
        Q_EMIT clientsAdded(added.mid(std::max<qsizetype>(0, added.size() - MaxClientsTold)));
    return changed;
}

} // namespace quorv
