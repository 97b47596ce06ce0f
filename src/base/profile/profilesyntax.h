// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The line grammar of the profile format and the name hashing, shared by the
// document (profilefile) and the scan (profilescan) so that they read a file
// alike.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorv::profile {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

inline bool isByteOrderMark(const char *d)
{
    return d[0] == '\xef' && d[1] == '\xbb' && d[2] == '\xbf';
}

inline char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool isAscii(QByteArrayView bytes);

// Part of a line, decoded: ASCII as it is, else UTF-8 when the whole line is
// valid UTF-8, else Windows-1252.
QString decodePart(QByteArrayView part, QByteArrayView line);

// The FNV-1a hash of a case-folded name, unit by unit.
quint32 hashUnits(QStringView folded);
// The same hash for an ASCII name, folded on the way: hashUnits of its folded
// text.
quint32 hashAscii(QByteArrayView asciiName);

// What one line holds, as offsets into the file's bytes.
struct LineParts
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    // The section's or the key's name, without the blanks around it.
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
    // A key's value, from past the blanks after "=" to the line's content end.
    qsizetype valueBegin = -1;
};

// The parts of the line whose content (without its line end) is
// d[begin, contentEnd). A byte-order mark is skipped where atFileStart and
// the line starts the file. Blank lines, comments (";" or "#"), a "[" without
// "]", a line without "=" and a key with an empty name are Other.
LineParts parseLine(const char *d, qsizetype begin, qsizetype contentEnd, bool atFileStart);

} // namespace quorv::profile
