// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

namespace quorv {

// The noncharacters: U+FDD0 to U+FDEF and the last two code points of every
// plane. The editor's text control takes their UTF-8 for invalid bytes, one
// position per byte; these functions find them in UTF-8 text, so that the
// editor can treat each as one character. Pure logic.
constexpr bool isNonCharacter(char32_t c)
{
    return (c >= 0xfdd0 && c <= 0xfdef) || ((c & 0xfffe) == 0xfffe && c <= 0x10ffff);
}

// The length in bytes (3 or 4) of the noncharacter whose UTF-8 starts at
// utf8[at], or 0 when none does.
qsizetype nonCharacterAt(QByteArrayView utf8, qsizetype at);

// The length in bytes of the noncharacter whose UTF-8 ends at utf8[at], or 0
// when none does.
qsizetype nonCharacterBefore(QByteArrayView utf8, qsizetype at);

// The start of the noncharacter that position at (between bytes) lies inside
// of, or at itself when it lies inside none.
qsizetype nonCharacterStart(QByteArrayView utf8, qsizetype at);

// True when the UTF-8 text holds a noncharacter.
bool holdsNonCharacter(QByteArrayView utf8);

// The length in UTF-16 units of valid UTF-8 text.
qsizetype utf16Length(QByteArrayView utf8);

// The byte position in valid UTF-8 text after its first `units` UTF-16 units
// (a position inside a character of four bytes gives the character's end);
// the text's size when it holds fewer.
qsizetype utf8Offset(QByteArrayView utf8, qsizetype units);

} // namespace quorv
