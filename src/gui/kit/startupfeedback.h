// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

namespace quorv {

class X11RootWatch;

// Startup feedback for the programs we launch: each start gets a
// startup-notification id for its environment, the desktop is told "new:"
// before it starts, and until the program shows a window, says it is done,
// or Timeout passes, the launch counts as pending (the bar shows the busy
// pointer meanwhile). A program that never answers is removed with
// "remove:". Without a root watch (platforms other than X11) only the ids
// are made.
class StartupFeedback : public QObject
{
    Q_OBJECT
public:
    static constexpr int Timeout = 5000; // milliseconds

    // watch: the display's root watch, or nullptr; it outlives the feedback.
    explicit StartupFeedback(X11RootWatch *watch, QObject *parent = nullptr);

    // A new id for a start of the program launchee.
    QString newId(const QString &launchee);
    // Tells the desktop that the start id begins: name is what the user
    // knows it by, program the executable, icon its icon name, wmClass the
    // class its window will have (each may be empty).
    void begin(const QString &id, const QString &name, const QString &program, const QString &icon,
               const QString &wmClass = {});
    // The start failed after begin: "remove:" at once.
    void cancel(const QString &id);
    bool busy() const { return !m_pending.isEmpty(); }

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void finish(const QString &id, bool tellRemove);
    void messageSeen(const QByteArray &message);
    void clientsAdded(const QList<quint32> &windows);

    X11RootWatch *m_watch;
    QHash<QString, QTimer *> m_pending;
    quint32 m_sequence = 0;
};

} // namespace quorv
