// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/launch/startupnotify.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

namespace quorv {

// A connection of our own to the X server that watches the root window for
// what the bar follows and what Qt does not tell: clients that come and go
// with their edge reservations, and startup-notification messages. It also
// sends our startup-notification messages. Qt's connection and its event
// selection stay untouched.
class X11RootWatch : public QObject
{
    Q_OBJECT
public:
    // A watch of the application's display, made once by the program and
    // handed to what uses it; nullptr when the platform is not X11 or the
    // display cannot be reached.
    static std::unique_ptr<X11RootWatch> open();
    ~X11RootWatch() override;

    // The X screen the application runs on.
    int screenNumber() const { return m_screen; }
    // The server's current time, for a startup id.
    quint32 serverTime();
    // Sends a startup-notification message to the root window in 20-byte
    // client messages.
    void sendStartupMessage(const QByteArray &message);
    // The data of the drag being dropped on our top-level window in format
    // (a MIME type), asked of the drag's source and waited for at most limit
    // milliseconds; nullopt when the source sends none or more than
    // MaxDropData bytes in that time.
    std::optional<QByteArray> dropData(quint32 window, const char *format, int limit);
    static constexpr int MaxDropData = 1 << 20;

    // The _NET_STARTUP_ID of each window (empty when it has none), asked
    // for together.
    QList<QByteArray> startupIdsOf(const QList<quint32> &windows);

    // The least time between two looks at the clients: a client that changes
    // the list or its reservation all the time gets at most a few a second.
    static constexpr int SettleInterval = 250; // milliseconds
    // At most this many of the clients new in a look are told: the newest,
    // those last in the window manager's list (the list is read only so far).
    static constexpr qsizetype MaxClientsTold = 1024;
    // Events handled at a time before the event loop gets its turn.
    static constexpr int EventsPerRead = 1024;

Q_SIGNALS:
    // A client came or went, or changed its edge reservation.
    void strutsChanged();
    // The root window's size or the monitors changed.
    void screensChanged();
    // Clients of the window manager that were not there before, oldest first.
    void clientsAdded(const QList<quint32> &windows);
    // A complete startup-notification message sent to the root window.
    void startupMessage(const QByteArray &message);

private:
    X11RootWatch(xcb_connection_t *connection, int screen);
    quint32 atom(const char *name);
    void readEvents();
    // An xcb_generic_event_t; a whole startup message is told at once, or
    // else held for the next readEvents.
    void handle(const void *event, bool tell);
    // Takes in the events that come while waiting for a reply (told later);
    // returns the first one that done accepts, which the caller frees, or
    // nullptr when none came within limit milliseconds (forever when
    // negative) or the connection broke.
    void *awaitEvent(const std::function<bool(const void *)> &done, int limit);
    // The next look at the clients, at once or once SettleInterval has
    // passed since the last; clientList when the list itself changed.
    void scheduleLook(bool clientList);
    void look();
    // The part of the window manager's client list that is looked at: the
    // first bar::MaxReservingClients and the last MaxClientsTold, in order.
    QList<quint32> clientsLookedAt();
    // Reads the client list; true when it changed.
    bool updateClients(bool tell);

    xcb_connection_t *m_connection;
    int m_screen;
    quint32 m_root = 0;
    quint32 m_sender = 0; // our unmapped window that sends the messages
    quint32 m_clientList = 0;
    quint32 m_strut = 0;
    quint32 m_strutPartial = 0;
    quint32 m_infoBegin = 0;
    quint32 m_info = 0;
    quint32 m_startupId = 0;
    int m_randrEvent = 0; // RandR's first event code, 0 without RandR
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_settle = nullptr;
    QElapsedTimer m_sinceLook;
    bool m_listChanged = false;
    bool m_strutChanged = false;
    bool m_moreQueued = false; // a readEvents for the rest is queued
    // Events read since the queue was last empty; after a flood the memory
    // that its messages took on the way is given back to the system.
    qsizetype m_burst = 0;
    static constexpr qsizetype BurstToTrim = 100000;
    QSet<quint32> m_clients;
    startup::Assembler m_messages;
    QElapsedTimer m_clock; // for the age of unfinished messages
    // Whole messages read while waiting for the time, the newest HeldMessages.
    static constexpr std::size_t HeldMessages = 64;
    std::deque<QByteArray> m_held;
};

} // namespace quorv
