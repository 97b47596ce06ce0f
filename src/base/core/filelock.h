// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quorv {

// An exclusive advisory lock (flock) on the directory that holds a file, or
// its link's target, for one read-change-rename of that file: every writer
// that takes it sees the last one's result, so none loses another's change.
// A directory that cannot be opened gives no lock; the write then reports
// its own error.
class DirectoryLock
{
public:
    explicit DirectoryLock(const QString &filePath);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace quorv
