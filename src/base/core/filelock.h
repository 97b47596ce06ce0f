// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>

namespace quorv {

// An exclusive advisory lock (flock) on the directory that holds a file, or
// its link's target, for one read-change-rename of that file: every writer
// that takes it sees the last one's result, so none loses another's change.
//
// Another holder is waited for a bounded time (setWaitLimit), so that a program
// that keeps the lock cannot freeze the caller; while a termination is under
// way (termination.h) the wait lasts a moment at most. A directory that cannot
// be opened gives no lock; the write then reports its own error.
class DirectoryLock
{
public:
    enum class State {
        Locked,
        NoDirectory, // the directory could not be opened or locked
        TimedOut, // another holder kept it past the limit
        Abandoned, // a termination came while it was held elsewhere
    };

    explicit DirectoryLock(const QString &filePath);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    bool isLocked() const { return m_state == State::Locked; }
    State state() const { return m_state; }

    // The longest wait for another holder, and the shorter one while a
    // termination is under way. Tests shorten them; each returns the previous.
    static std::chrono::milliseconds setWaitLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds setTerminationWait(std::chrono::milliseconds limit);

private:
    struct Waiter;
    void waitForHolder();

    int m_fd = -1;
    State m_state = State::NoDirectory;
};

} // namespace quorv
