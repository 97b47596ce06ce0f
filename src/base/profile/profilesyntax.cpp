// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/profilesyntax.h"

#include "base/core/cp1252.h"

#include <cstring>

namespace quorv::profile {

namespace {

// Splits one line of a profile into a section name or a key and its value, decodes byte ranges to
// text and hashes names. parseLine answers offsets into the caller's buffer and copies nothing;
// decodePart needs the whole line beside the part, because the line decides the encoding.
// hashUnits and hashAscii must change together, or a name hashed from raw bytes no longer equals
// the hash of its folded text.
constexpr quint32 FnvBasis = 2166136261u;
constexpr quint32 FnvPrime = 16777619u;

} // namespace

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

QString decodePart(QByteArrayView part, QByteArrayView line)
{
    if (isAscii(part))
        return QString::fromLatin1(part);
    // Judging the whole line gives its non-ASCII parts one encoding, even where a part alone would
    // pass as UTF-8.
    return line.isValidUtf8() ? QString::fromUtf8(part) : decodeCp1252(part);
}

quint32 hashUnits(QStringView folded)
{
    quint32 h = FnvBasis;
    for (const QChar c : folded)
        h = (h ^ c.unicode()) * FnvPrime;
    return h;
}

quint32 hashAscii(QByteArrayView asciiName)
{
    quint32 h = FnvBasis;
    for (const char c : asciiName)
        h = (h ^ static_cast<unsigned char>(lower(c))) * FnvPrime;
    return h;
}

LineParts parseLine(const char *d, qsizetype begin, qsizetype contentEnd, bool atFileStart)
{
    LineParts parts;
    qsizetype b = begin;
    if (atFileStart && begin == 0 && contentEnd >= 3 && isByteOrderMark(d))
        b = 3;
    while (b < contentEnd && isBlank(d[b]))
        ++b;
    if (b == contentEnd || d[b] == ';' || d[b] == '#')
        return parts;

    if (d[b] == '[') {
        // With "[" as the last byte the length is 0 and nothing is found. The first "]" ends the
        // name; whatever follows it is ignored.
        const auto *close = static_cast<const char *>(
            std::memchr(d + b + 1, ']', std::size_t(contentEnd - b - 1)));
        if (!close)
            return parts;
        qsizetype nameBegin = b + 1;
        qsizetype nameEnd = close - d;
        while (nameBegin < nameEnd && isBlank(d[nameBegin]))
            ++nameBegin;
        while (nameEnd > nameBegin && isBlank(d[nameEnd - 1]))
            --nameEnd;
        parts.kind = LineParts::Kind::Section;
        parts.nameBegin = nameBegin;
        parts.nameEnd = nameEnd;
        return parts;
    }

    const auto *eq
        = static_cast<const char *>(std::memchr(d + b, '=', std::size_t(contentEnd - b)));
    if (!eq)
        return parts;
    // For "k = v" from offset 0, "=" is at 2: nameEnd goes back from 2 to 1, and valueBegin goes
    // on from 3 to 4.
    qsizetype nameEnd = eq - d;
    while (nameEnd > b && isBlank(d[nameEnd - 1]))
        --nameEnd;
    if (nameEnd == b)
        return parts;
    qsizetype valueBegin = (eq - d) + 1;
    while (valueBegin < contentEnd && isBlank(d[valueBegin]))
        ++valueBegin;
    parts.kind = LineParts::Kind::Key;
    parts.nameBegin = b;
    parts.nameEnd = nameEnd;
    parts.valueBegin = valueBegin;
    return parts;
}

} // namespace quorv::profile
