// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace quorv {

// Where writeFileAtomically failed: before any byte was written (the new file
// could not be made, or not renamed into place) or while writing it.
enum class AtomicWriteFailure { None, Create, Write };

// One piece of the data that the writers below write: bytes, or length bytes
// of the file open at fd from offset on (copied by the kernel where it can).
struct WritePiece
{
    WritePiece(QByteArrayView data) // NOLINT(google-explicit-constructor)
        : bytes(data)
    {
    }
    WritePiece(const QByteArray &data) // NOLINT(google-explicit-constructor)
        : bytes(data)
    {
    }
    WritePiece(int file, qint64 from, qint64 count)
        : fd(file)
        , offset(from)
        , length(count)
    {
    }
    QByteArrayView bytes;
    int fd = -1;
    qint64 offset = 0;
    qint64 length = 0;
};
// The data the writers write, made while it is written: hands each piece
// (bytes, or a range of an open file) to put, in order, and returns false as
// soon as put does (a write failed), or when it cannot make the rest. The data
// never has to be held at once: a splice of an old file's bytes and new text
// is written without joining it. A file piece that comes short (the file
// shrank) is a failure (EIO).
using PieceSink = std::function<bool(const WritePiece &piece)>;
using PieceSource = std::function<bool(const PieceSink &put)>;
// Bytes held at once, as the one piece of a source.
PieceSource onePiece(QByteArray data);

// Replaces the file at path by data without ever leaving a half-written file:
// the data goes to a new file beside it (named after it, ".quorv-new-" and six
// letters or digits), every write is checked for its full count, the new file
// is flushed to disk and renamed over the old one, and the directory is
// flushed so that the rename lasts. The old file's permissions are kept; where
// path is a symbolic link, its target is replaced. New files that a killed
// write of the same file left are removed first (removeStaleNewFiles). On
// failure the old file stays as it was, no temporary file is left and the
// error (the system's reason) is answered, with the stage in failure.
Status writeFileAtomically(const QString &path, const PieceSource &data,
                           AtomicWriteFailure *failure = nullptr);

// Removes the new files that a killed write left beside path (or its link's
// target): writeFileAtomically's name pattern only, for the file and for its
// copy beside it ("<file>.quorv-old.quorv-new-XXXXXX"), regular files of this
// user only, and none that a running write holds (each write keeps an
// exclusive flock on its new file until it is renamed or removed). Both
// writers below call it, for the copies' folders too.
void removeStaleNewFiles(const QString &path);

// Where writeFileInPlace keeps the one copy of a file's old contents, in the
// order tried: "<file>.quorv-old" beside the file (its link's target), else
// "<file>.<hash>.quorv-old" in $XDG_STATE_HOME/quorvell/ (~/.local/state/
// quorvell/ when XDG_STATE_HOME is unset or not absolute), else in
// $XDG_RUNTIME_DIR/quorvell/. <file> is the file's name, <hash> the first 16
// hexadecimal digits of the SHA-256 of its full path: one fixed name per file.
QStringList inPlaceCopyNames(const QString &path);

// The copy of path's old contents that an interrupted in-place write left (a
// regular file of this user at one of inPlaceCopyNames), or empty. A copy is
// only ever complete: it gets its name once it is written and flushed.
QString findInPlaceCopy(const QString &path);

// Writes data over the file at path itself, for a file whose directory cannot
// be written or that must keep its inode: a copy of the old contents is made
// and flushed under its fixed name first (inPlaceCopyNames), every write is
// checked, the file is cut to the new length and flushed, and the copy is
// removed. Where a copy was there already (an earlier write of the file was
// interrupted), no other is made: that one serves, and it stays afterwards;
// its contents are the last complete ones known. On failure the copy's
// contents are put back; where even that fails, the copy stays. keptCopy gets
// the name of a copy that stays, empty when none does. On failure the error
// (the system's reason), with the stage in failure: Create when the file could
// not be opened or copied, Write after.
Status writeFileInPlace(const QString &path, const PieceSource &data, QString *keptCopy = nullptr,
                        AtomicWriteFailure *failure = nullptr);

// Undoes an interrupted in-place write: the contents of path's copy
// (findInPlaceCopy) are written over the file, flushed, and the copy is
// removed. Success when there was no copy or it was put back; the error, the
// copy kept, when the file could not be written.
Status restoreInPlaceCopy(const QString &path);

// Whether the mode bits of the file or directory at path allow writing and
// the caller may write it. The mode bits decide also for root, who may write
// any file: a file that nobody may write is not written.
bool mayWrite(const QString &path);

// Writes all of data to fd through the write function below, in writes of at
// most 256 KiB, retrying short writes and EINTR. False with errno's value in *error when it could
// not.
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
