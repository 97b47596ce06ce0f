// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace quorv {

// One bar per settings directory: an exclusive advisory lock (flock) on the
// file .quorvell.lock in it, held for the whole run and let go by the system
// when the process ends, however it ends. The holder writes into the file
// where its bar window stands (display and window id), so that a second start
// can bring that bar to the front instead of opening another.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &settingsDirectory);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    static QString fileName() { return QStringLiteral(".quorvell.lock"); }

    // True when another process holds the lock. A lock file that cannot be
    // made or opened counts as free: the program runs.
    bool heldElsewhere() const { return m_heldElsewhere; }

    // The holder: records its bar window.
    void publish(const QByteArray &display, quint64 windowId);

    // Another holder: its bar window, waiting up to timeout for one that is
    // still starting. Nullopt when none was published in that time, or for
    // another display.
    struct Window
    {
        QByteArray display;
        quint64 id = 0;
    };
    std::optional<Window> runningWindow(std::chrono::milliseconds timeout) const;

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

} // namespace quorv
