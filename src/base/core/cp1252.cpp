// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/core/cp1252.h"

namespace quorv {

namespace {

// Code points of bytes 0x80 to 0x9F.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Every byte becomes exactly one UTF-16 unit, so the buffer is sized once and filled completely.
QString decodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        // Where char is signed, byte 0x80 would be negative without this cast and miss the table
        // range.
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b));
    }
    return text;
}

std::optional<QByteArray> encodeCp1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Units 0x80 to 0x9F must go through the table: U+0081 is found at index 1 and gives byte
        // 0x81, but U+0080 is not there and fails.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = char(u);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (HighTable[i] == u) {
                found = i;
                break;
            }
        }
        // One unencodable unit, such as either half of a surrogate pair, discards the whole
        // result.
        if (found < 0)
            return std::nullopt;
        *out++ = char(0x80 + found);
    }
    return bytes;
}

} // namespace quorv
