// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <deque>
#include <map>

class QSocketNotifier;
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
    // The watch of the application's display; nullptr when the platform is
    // not X11 or the display cannot be reached.
    static X11RootWatch *instance();
    ~X11RootWatch() override;

    // The X screen the application runs on.
    int screenNumber() const { return m_screen; }
    // The server's current time, for a startup id.
    quint32 serverTime();
    // Sends a startup-notification message to the root window in 20-byte
    // client messages.
    void sendStartupMessage(const QByteArray &message);
    // A window's _NET_STARTUP_ID, empty when it has none.
    QByteArray startupIdOf(quint32 window);

Q_SIGNALS:
    // A client came or went, or changed its edge reservation.
    void strutsChanged();
    // The root window's size or the monitors changed.
    void screensChanged();
    // Clients of the window manager that were not there before.
    void clientsAdded(const QList<quint32> &windows);
    // A complete startup-notification message sent to the root window.
    void startupMessage(const QByteArray &message);

private:
    X11RootWatch(xcb_connection_t *connection, int screen);
    quint32 atom(const char *name);
    void readEvents();
    void handle(const void *event); // an xcb_generic_event_t
    void updateClients(bool tell);

    xcb_connection_t *m_connection;
    int m_screen;
    quint32 m_root = 0;
    quint32 m_sender = 0; // our unmapped window that sends the messages
    quint32 m_clientList = 0;
    quint32 m_strut = 0;
    quint32 m_strutPartial = 0;
    quint32 m_infoBegin = 0;
    quint32 m_info = 0;
    int m_randrEvent = 0; // RandR's first event code, 0 without RandR
    QSocketNotifier *m_notifier = nullptr;
    QSet<quint32> m_clients;
    std::map<quint32, QByteArray> m_partial; // messages by sender window
    std::deque<void *> m_held; // events read while waiting for the time
};

} // namespace quorv
