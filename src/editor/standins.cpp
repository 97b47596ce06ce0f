#include "standins.h"

#include <QBitArray>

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
            // After 0xf8ff is tried, next is 0xf900 and jumps to 0xfdd2.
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
    }
    return result;
}

QString StandIns::map(QStringView text, const Pair *pairs, qsizetype count, bool forward)
{
    QString result = text.toString();
    // One code unit replaces one, so length and positions stay the same.
    for (QChar &c : result) {
        for (qsizetype i = 0; i < count; ++i) {
            if (c.unicode() == (forward ? pairs[i].mark : pairs[i].standIn)) {
                c = QChar(forward ? pairs[i].standIn : pairs[i].mark);
                break;
            }
        }
    }
    return result;
}

QString StandIns::toControl(QStringView text) const
{
    return map(text, m_pairs, m_count, true);
}

QString StandIns::fromControl(QStringView text) const
{
    return map(text, m_pairs, m_count, false);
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
