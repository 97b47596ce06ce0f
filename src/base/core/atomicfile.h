// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace quorv {

// Where writeFileAtomically failed: before any byte was written (the new file
// could not be made, or not renamed into place) or while writing it.
enum class AtomicWriteFailure { None, Create, Write };

// Replaces the file at path by data without ever leaving a half-written file:
// the data goes to a new file beside it (named after it, ".quorv-new-" and six
// letters or digits), every write is checked for its full count, the new file
// is flushed to disk and renamed over the old one, and the directory is
// flushed so that the rename lasts. The old file's permissions are kept; where
// path is a symbolic link, its target is replaced. On failure the old file
// stays as it was, no temporary file is left and false is returned with the
// reason in errorString and the stage in failure.
bool writeFileAtomically(const QString &path, const QByteArray &data,
                         QString *errorString = nullptr, AtomicWriteFailure *failure = nullptr);

// Removes the new files that writeFileAtomically left beside path (or its
// link's target) when it was killed midway: its own name pattern only. Call
// it only while holding the lock that keeps out every other writer of path.
void removeStaleNewFiles(const QString &path);

// Writes data over the file at path itself, for a file whose directory cannot
// be written: a copy of the old contents is kept first (beside it, else in the
// temporary directory), every write is checked, the file is cut to the new
// length and flushed, and the copy is removed. On failure the old contents are
// put back; where even that fails, the copy stays and its name is returned in
// keptCopy. False on failure, with the reason in errorString and the stage in
// failure: Create when the file could not be opened or copied, Write after.
bool writeFileInPlace(const QString &path, const QByteArray &data, QString *errorString = nullptr,
                      QString *keptCopy = nullptr, AtomicWriteFailure *failure = nullptr);

// Whether the mode bits of the file or directory at path allow writing and
// the caller may write it. The mode bits decide also for root, who may write
// any file: a file that nobody may write is not written.
bool mayWrite(const QString &path);

// Writes all of data to fd through the write function below, retrying short
// writes and EINTR. False with errno's value in *error when it could not.
bool writeAllBytes(int fd, QByteArrayView data, int *error);

// Copies everything from one descriptor to another from their current
// offsets; false when a read or write fails.
bool copyAll(int from, int to);

// The system call that writeFileAtomically writes with. Tests put in one that
// fails at a chosen byte; returns the previous one. Null restores ::write.
using WriteFn = std::function<ssize_t(int fd, const void *buffer, std::size_t count)>;
WriteFn setAtomicWriteFunction(WriteFn write);

// The system call that flushes files and directories to disk, for tests in
// the same way. Null restores ::fsync.
using SyncFn = std::function<int(int fd)>;
SyncFn setAtomicSyncFunction(SyncFn sync);

} // namespace quorv
