#include "base/text/standins.h"

#include <QBitArray>

#include <algorithm>
#include <utility>

namespace quorv {

namespace {

// Candidates, in order: the private-use area of the basic plane, then the
// noncharacters that no control here reserves.
constexpr char16_t PrivateUseFirst = 0xe000;
constexpr char16_t PrivateUseLast = 0xf8ff;
constexpr char16_t SpareNonCharFirst = 0xfdd2;
constexpr char16_t SpareNonCharLast = 0xfdef;

} // namespace

std::optional<StandIns> StandIns::forText(QStringView text, std::span<const char16_t> marks)
{
    StandIns result;
    if (marks.size() > std::size(result.m_pairs))
        return std::nullopt;
    QBitArray used(0x10000);
    for (const QChar c : text)
        used.setBit(c.unicode());
    for (const char16_t mark : marks)
        used.setBit(mark);

    char16_t next = PrivateUseFirst;
    const auto take = [&]() -> std::optional<char16_t> {
        while (true) {
            if (next > PrivateUseLast && next < SpareNonCharFirst)
                next = SpareNonCharFirst;
            if (next > SpareNonCharLast)
                return std::nullopt;
            const char16_t candidate = next++;
            if (!used.testBit(candidate))
                return candidate;
        }
    };
    for (const char16_t mark : marks) {
        const std::optional<char16_t> standIn = take();
        if (!standIn)
            return std::nullopt;
        result.m_pairs[result.m_count++] = { mark, *standIn };
        result.m_lowest = std::min({ result.m_lowest, mark, *standIn });
    }
    return result;
}

QString StandIns::map(QString text, bool forward) const
{
    const auto mapped = [&](char16_t c) -> char16_t {
        if (c < m_lowest)
            return c;
        for (qsizetype i = 0; i < m_count; ++i) {
            if (c == (forward ? m_pairs[i].mark : m_pairs[i].standIn))
                return forward ? m_pairs[i].standIn : m_pairs[i].mark;
        }
        return c;
    };
    // Most texts hold none: they are given back without a copy.
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    const char16_t *first = begin;
    while (first != end && mapped(*first) == *first)
        ++first;
    if (first == end)
        return text;
    for (QChar *c = text.data() + (first - begin), *stop = text.data() + text.size(); c != stop;
         ++c)
        *c = QChar(mapped(c->unicode()));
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
    for (const QChar c : text) {
        for (qsizetype i = 0; i < m_count; ++i) {
            if (c.unicode() == m_pairs[i].standIn)
                return true;
        }
    }
    return false;
}

} // namespace quorv
