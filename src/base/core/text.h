// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quorv {

// Keeps the first maxChars characters of text. A character is a Unicode code
// point: a surrogate pair is never split, so the result may hold one UTF-16
// unit less than maxChars would suggest, never half a character.
QString cutText(const QString &text, int maxChars);

// Number of characters (code points) of text.
int charCount(const QString &text);

// Everything up to and including the last "/" (empty when there is none).
QString directoryPart(const QString &path);

// Everything after the last "/" (the whole text when there is none).
QString fileNamePart(const QString &path);

// The text before the first blank, or the whole text when it holds none.
QString programPart(const QString &commandLine);

// Words joined into one line that the launcher's split (a POSIX shell's
// words) reads back as they were: a word of other than letters, digits and
// _-+=:,./@% is single-quoted.
QString joinShellWords(const QStringList &words);

} // namespace quorv
