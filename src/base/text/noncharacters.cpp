// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/noncharacters.h"

#include <algorithm>

namespace quorv {

namespace {

// Recognises noncharacters in UTF-8 bytes and converts between byte offsets and UTF-16 lengths.
// nonCharacterAt does the decoding; the functions that look back or search call it at candidate
// positions and rely on its 0 for a position outside the text. The two conversions go by each
// character's first byte and check nothing, so their results hold for valid UTF-8 only.
bool isContinuation(unsigned char b)
{
    return (b & 0xc0) == 0x80;
}

} // namespace

qsizetype nonCharacterAt(QByteArrayView utf8, qsizetype at)
{
    if (at < 0 || at >= utf8.size())
        return 0;
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data()) + at;
    const qsizetype left = utf8.size() - at;
    // U+FDD0-U+FDEF and U+FFFE-U+FFFF: EF B7 90-AF and EF BF BE-BF.
    if (s[0] == 0xef) {
        if (left < 3 || !isContinuation(s[1]) || !isContinuation(s[2]))
            return 0;
        // EF B7 90 gives 0xf000 | 0xdc0 | 0x10, which is U+FDD0.
        const char32_t c = char32_t(0xf000 | (s[1] & 0x3f) << 6 | (s[2] & 0x3f));
        return isNonCharacter(c) ? 3 : 0;
    }
    // U+1FFFE-U+10FFFF: F0-F4, then 8F/9F/AF/BF BF BE-BF.
    if (s[0] >= 0xf0 && s[0] <= 0xf4) {
        if (left < 4 || !isContinuation(s[1]) || !isContinuation(s[2]) || !isContinuation(s[3]))
            return 0;
        // F0 9F BF BE gives 0x1f000 | 0xfc0 | 0x3e, which is U+1FFFE.
        const char32_t c = char32_t((s[0] & 0x07) << 18 | (s[1] & 0x3f) << 12 | (s[2] & 0x3f) << 6
                                    | (s[3] & 0x3f));
        return isNonCharacter(c) ? 4 : 0;
    }
    return 0;
}

qsizetype nonCharacterBefore(QByteArrayView utf8, qsizetype at)
{
    // The length found must equal the step back, otherwise the sequence would not end exactly at
    // this position.
    for (const qsizetype n : { 3, 4 })
        if (at - n >= 0 && nonCharacterAt(utf8, at - n) == n)
            return n;
    return 0;
}

qsizetype nonCharacterStart(QByteArrayView utf8, qsizetype at)
{
    // Three steps suffice, as the longest sequence has four bytes. A length equal to back means
    // the character ends here, so the position is not inside it.
    for (qsizetype back = 1; back <= 3; ++back)
        if (nonCharacterAt(utf8, at - back) > back)
            return at - back;
    return at;
}

bool holdsNonCharacter(QByteArrayView utf8)
{
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = s + utf8.size();
    // Every noncharacter starts with a byte from EF up.
    for (;;) {
        s = std::find_if(s, end, [](unsigned char b) { return b >= 0xef; });
        if (s == end)
            return false;
        if (nonCharacterAt(utf8, s - reinterpret_cast<const unsigned char *>(utf8.data())))
            return true;
        ++s;
    }
}

qsizetype utf16Length(QByteArrayView utf8)
{
    // One unit for each byte that starts a character, two for one of four bytes.
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // A four-byte character counts 1 + 1 for its first byte and 0 for the other three.
        units += !isContinuation(b) + (b >= 0xf0);
    }
    return units;
}

qsizetype utf8Offset(QByteArrayView utf8, qsizetype units)
{
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data());
    qsizetype i = 0;
    while (units > 0 && i < utf8.size()) {
        const unsigned char b = s[i];
        const qsizetype n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        // With one unit left, a four-byte character takes the count to -1; the loop ends with i
        // behind the whole character.
        units -= n == 4 ? 2 : 1;
        // The minimum keeps i within the text if its last sequence is cut short.
        i = std::min(i + n, utf8.size());
    }
    return i;
}

} // namespace quorv
