// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/standins.h"

#include <QBitArray>

#include <algorithm>
#include <utility>

namespace quorv {

namespace {

// Candidates, in order: the private-use area of the basic plane for marks of
// the basic plane; the private-use planes 15 and 16 for marks beyond it.
constexpr char32_t BasicFirst = 0xe000, BasicLast = 0xf8ff;
// The range ends at the last private-use character of plane 16, so that plane's two noncharacters
// stay outside it. U+FFFFE and U+FFFFF of plane 15 lie inside and have to be skipped when the
// range is walked.
constexpr char32_t PlanesFirst = 0xf0000, PlanesLast = 0x10fffd;

std::vector<char32_t> nonCharacters()
{
    std::vector<char32_t> marks;
    for (char32_t c = 0xfdd0; c <= 0xfdef; ++c)
        marks.push_back(c);
    for (char32_t plane = 0; plane <= 0x10; ++plane) {
        marks.push_back(plane << 16 | 0xfffe);
        marks.push_back(plane << 16 | 0xffff);
    }
    return marks;
}

} // namespace

std::optional<StandIns> StandIns::forText(QStringView text)
{
    // Which candidates the text holds; most texts hold none, and every unit
    // below the surrogates is passed over at once.
    QBitArray basicUsed(int(BasicLast - BasicFirst + 1));
    QBitArray beyondUsed(int(PlanesLast - PlanesFirst + 1));
    const char16_t *const data = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = data[i];
        if (u < 0xd800)
            continue;
        if (u >= BasicFirst && u <= BasicLast) {
            basicUsed.setBit(int(u - BasicFirst));
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size()
                   && QChar::isLowSurrogate(data[i + 1])) {
            // The increment passes the low half as well, so a pair counts as one character. A lone
            // surrogate marks nothing as used.
            const char32_t c = QChar::surrogateToUcs4(u, data[++i]);
            if (c >= PlanesFirst && c <= PlanesLast)
                beyondUsed.setBit(int(c - PlanesFirst));
        }
    }
    const auto used = [&](char32_t c) {
        return c <= 0xffff ? basicUsed.testBit(int(c - BasicFirst))
                           : beyondUsed.testBit(int(c - PlanesFirst));
    };

    StandIns result;
    char32_t nextBasic = BasicFirst, nextBeyond = PlanesFirst;
    const auto take = [&](char32_t &next, char32_t last) -> std::optional<char32_t> {
        while (next <= last) {
            const char32_t candidate = next++;
            if (!isNonCharacter(candidate) && !used(candidate))
                return candidate;
        }
        return std::nullopt;
    };
    for (const char32_t mark : nonCharacters()) {
        const std::optional<char32_t> standIn
            = mark <= 0xffff ? take(nextBasic, BasicLast) : take(nextBeyond, PlanesLast);
        if (!standIn)
            return std::nullopt;
        result.m_byMark.push_back({ mark, *standIn });
        // Only the first UTF-16 unit counts, because map and clashesWith compare single units with
        // m_lowest to skip the lookup. U+1FFFE sets the minimum with its high surrogate 0xD83F.
        for (const char32_t c : { mark, *standIn }) {
            const char16_t unit = c <= 0xffff ? char16_t(c) : QChar::highSurrogate(c);
            result.m_lowest = std::min(result.m_lowest, unit);
        }
    }
    result.m_byStandIn = result.m_byMark;
    std::sort(result.m_byMark.begin(), result.m_byMark.end(),
              [](const Pair &a, const Pair &b) { return a.mark < b.mark; });
    std::sort(result.m_byStandIn.begin(), result.m_byStandIn.end(),
              [](const Pair &a, const Pair &b) { return a.standIn < b.standIn; });
    return result;
}

std::optional<char32_t> StandIns::lookUp(char32_t c, bool forward) const
{
    // The binary search needs the pairs ordered by the key it looks for, hence one sorted table
    // for each direction.
    const std::vector<Pair> &pairs = forward ? m_byMark : m_byStandIn;
    const auto key = [forward](const Pair &p) { return forward ? p.mark : p.standIn; };
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), c,
                                     [&](const Pair &p, char32_t v) { return key(p) < v; });
    if (it == pairs.end() || key(*it) != c)
        return std::nullopt;
    return forward ? it->standIn : it->mark;
}

QString StandIns::map(QString text, bool forward) const
{
    // Most texts hold none: they are given back without a copy.
    const auto next = [&](qsizetype from) {
        // Fetched anew on each call, since the writes through text[i] below may detach the string
        // and move its data.
        const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
        for (qsizetype i = from; i < text.size(); ++i) {
            const char16_t u = data[i];
            if (u < m_lowest)
                continue;
            char32_t c = u;
            if (QChar::isHighSurrogate(u) && i + 1 < text.size()
                && QChar::isLowSurrogate(data[i + 1]))
                c = QChar::surrogateToUcs4(u, data[i + 1]);
            if (lookUp(c, forward))
                return i;
            if (c > 0xffff)
                ++i;
        }
        return text.size();
    };
    qsizetype i = next(0);
    while (i < text.size()) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const char32_t to = *lookUp(c, forward);
        if (c <= 0xffff) {
            text[i] = QChar(char16_t(to));
            i = next(i + 1);
        } else {
            text[i] = QChar(QChar::highSurrogate(to));
            text[i + 1] = QChar(QChar::lowSurrogate(to));
            i = next(i + 2);
        }
    }
    return text;
}

QString StandIns::toControl(QString text) const
{
    return map(std::move(text), true);
}

QString StandIns::fromControl(QString text) const
{
    return map(std::move(text), false);
}

bool StandIns::clashesWith(QStringView text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < m_lowest)
            continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (lookUp(c, false))
            return true;
    }
    return false;
}

} // namespace quorv
