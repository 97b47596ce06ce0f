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
// the data goes to a new file beside it, every write is checked for its full
// count, the new file is flushed to disk and renamed over the old one. The old
// file's permissions are kept; where path is a symbolic link, its target is
// replaced. On failure the old file stays as it was, no temporary file is left
// and false is returned with the reason in errorString and the stage in failure.
bool writeFileAtomically(const QString &path, const QByteArray &data,
                         QString *errorString = nullptr, AtomicWriteFailure *failure = nullptr);

// Writes all of data to fd through the write function below, retrying short
// writes and EINTR. False with errno's value in *error when it could not.
bool writeAllBytes(int fd, QByteArrayView data, int *error);

// The system call that writeFileAtomically writes with. Tests put in one that
// fails at a chosen byte; returns the previous one. Null restores ::write.
using WriteFn = std::function<ssize_t(int fd, const void *buffer, std::size_t count)>;
WriteFn setAtomicWriteFunction(WriteFn write);

} // namespace quorv
