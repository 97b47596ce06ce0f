// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <functional>
#include <optional>

namespace quorv {

// The option set of the find and replace dialogs (16 bits; only these members
// are read by the search).
using FindOptions = quint16;
inline constexpr FindOptions frDown = 0x0001; // towards the end; clear: towards the start
inline constexpr FindOptions frMatchCase = 0x0020; // letter case must match
inline constexpr FindOptions frReplace = 0x0200; // Replace was pressed
inline constexpr FindOptions frReplaceAll = 0x0400; // Replace All was pressed
inline constexpr FindOptions frWholeWord = 0x0800; // whole words only

// Searches text for pattern from the selection (start selStart, length
// selLength; positions are UTF-16 indices, a line break is one character).
//
// Forward (frDown), the candidates are selStart + selLength, ..., size - m in
// that order; backward, selStart - m, ..., 0, so that a match ends at or
// before the selection's start (m = pattern length). Without frMatchCase both
// sides are compared by Unicode simple case folding, one code point at a time.
//
// With frWholeWord, letters, digits and combining marks (QChar::isLetterOrNumber,
// QChar::isMark) are word characters and everything else, the end of the text
// included, delimits words. A candidate must be the first character of a word, and the character
// after the match must be a delimiter. Forward, the candidates are the word
// starts after the search start, so a word whose first character the search
// starts on is passed over; backward, the word the search starts in (or the
// nearest one before it) is the first candidate. A word that ends the text
// (forward) or starts it (backward) is found.
//
// Returns the match's start, or nullopt for none, an empty pattern or a
// selection outside the text.
std::optional<qsizetype> ScanText(QStringView text, qsizetype selStart, qsizetype selLength,
                                  QStringView pattern, FindOptions options);

// The occurrences that Replace All replaces, in the order it meets them: from
// position from (the selection's end forward, its start backward) each search
// starts where the previous occurrence ended (forward) or began (backward), so
// that the occurrences do not overlap and each lies in the text as it was.
QList<qsizetype> scanAll(QStringView text, qsizetype from, QStringView pattern,
                         FindOptions options);

// scanAll for a text and a pattern of ASCII characters only, as bytes (a
// byte's index is its UTF-16 index): the same occurrences, found without
// converting the text. Where the text holds other bytes, their characters
// count as delimiters.
QList<qsizetype> scanAllAscii(QByteArrayView text, qsizetype from, QByteArrayView pattern,
                              FindOptions options);

// A range [start, end) of byte positions.
struct ByteSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// Reads the bytes [from, to) of a text: a view that stays valid until the
// next read.
using ByteReader = std::function<QByteArrayView(qsizetype from, qsizetype to)>;

// The answer of scanUtf8.
struct Utf8Scan
{
    enum Kind {
        Match, // span is the match
        NoMatch,
        NotTaken, // a search the byte scan does not take: ScanText answers it
    };
    Kind kind = NoMatch;
    ByteSpan span;
};

// ScanText over a text of `size` bytes of valid UTF-8, read a window at a
// time: the same candidates, rules and match, in byte positions. The windows
// start at the selection (selStart..selEnd, bytes) and grow, `window` bytes
// first and twice as many each time, so that a search reads about as far as
// the match it finds. Not taken: a pattern with half a surrogate pair, a
// selection end inside a character.
Utf8Scan scanUtf8(qsizetype size, const ByteReader &read, qsizetype selStart, qsizetype selEnd,
                  QStringView pattern, FindOptions options, qsizetype window = 64 * 1024);

// True when a and b are equal under the same case folding as ScanText.
bool equalFolded(QStringView a, QStringView b);

} // namespace quorv
