// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

// One word of text from position at on, read as a POSIX shell reads it,
// without expanding anything: single quotes keep everything; inside double
// quotes a backslash escapes only $ ` " \ and newline; outside quotes a
// backslash escapes the next character and joins a line. The word ends at
// the first blank (space, tab, newline) outside quotes; at is left there.
// Blanks before the word are skipped. nullopt when a quote is left open; a
// null text when no word follows ('' is an empty word, not null).
std::optional<QString> readShellWord(QStringView text, qsizetype &at);

// A command line's program text: the text before the first blank, or the
// whole text when it holds none. When that text holds a quote, the program is
// the command line's first word read as a shell reads it ("/opt/My App/run"
// is one program), and rest is what follows the blank after it.
struct ProgramText
{
    QString program;
    QString rest; // everything after the blank that ends the program, as it stands
    bool quoted = false; // read as a shell word
};
ProgramText splitProgramText(const QString &commandLine);

// The program text of a command line (splitProgramText).
QString programPart(const QString &commandLine);

// text in double quotes, with $ ` " and \ escaped: one shell word.
QString doubleQuoted(const QString &text);

// program as the first word of a command line that splitProgramText reads
// back: as it is when it holds no blank and no quote, else doubleQuoted.
QString quotedProgram(const QString &program);

// Words joined into one line that the launcher's split (a POSIX shell's
// words) reads back as they were: a word of other than letters, digits and
// _-+=:,./@% is single-quoted.
QString joinShellWords(const QStringList &words);

} // namespace quorv
