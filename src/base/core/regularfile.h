// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

namespace quorv {

// Opens path for reading when it names a regular file, a symbolic link to one
// included. A FIFO, device, socket or directory is refused at once, without
// ever waiting in open(2): the file is opened non-blocking and its kind is
// checked on the open descriptor. Every file the program reads goes through
// here.
//
// Returns the descriptor (close-on-exec, blocking again for reading), or -1
// with errno set: the open's own error, or EINVAL for a file of another kind
// (EISDIR for a directory).
int openRegularFile(const QString &path);

// The same, as a QFile that owns the descriptor. False, with the file closed,
// when the path is no readable regular file.
bool openRegularFile(QFile &file, const QString &path);

} // namespace quorv
