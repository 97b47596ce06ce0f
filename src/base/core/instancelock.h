// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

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
//
// The lock file is ours or it is nothing: it is used only when it is a regular
// file of this user with no other name (or is missing, and made), opened
// without following a symbolic link. Anything else there (a link, a folder, a
// FIFO, a device, another user's file, a hard link) is neither opened for
// writing nor changed: the lock is then unusable and the rule is off for the
// run.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &settingsDirectory);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    static QString fileName() { return QStringLiteral(".quorvell.lock"); }

    bool heldElsewhere() const { return m_state == State::HeldElsewhere; }
    // For Unusable, the error whose message tells the user which file, why it
    // is not used, and that a second bar may start beside this one; success
    // otherwise.
    const quorv::Status &status() const { return m_status; }
    // The lock file's path.
    QString path() const;

    // The holder: records its bar window.
    void publish(const QByteArray &display, quint64 windowId);

    // Another holder: its bar window, waiting up to timeout for one that is
    // still starting. Nullopt when none was published in that time.
    struct Window
    {
        QByteArray display;
        quint64 id = 0;
    };
    std::optional<Window> runningWindow(std::chrono::milliseconds timeout) const;

private:
    enum class State {
        Held, // ours for the run
        HeldElsewhere, // another process holds it
        Unusable, // no lock for this run: see status()
    };

    // Takes the lock; the error, naming why, when the file cannot be used.
    quorv::Status acquire();
    void refuse(const QString &why);

    QByteArray m_path;
    int m_fd = -1;
    State m_state = State::Unusable;
    quorv::Status m_status;
};

} // namespace quorv
