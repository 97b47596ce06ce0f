// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text/scantext.h"

#include <QChar>
#include <QVarLengthArray>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quorv {

namespace {

// --- Characters -------------------------------------------------------------

constexpr std::array<bool, 128> asciiWordTable()
{
    std::array<bool, 128> table {};
    for (int c = 0; c < 128; ++c)
        table[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return table;
}
constexpr std::array<bool, 128> AsciiWord = asciiWordTable();

// The code point a surrogate pair at i (either half) forms, or 0 for a unit
// that is not part of a pair.
char32_t pairAt(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u)) {
        if (i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(u, text[i + 1].unicode());
    } else if (QChar::isLowSurrogate(u)) {
        if (i > 0 && text[i - 1].isHighSurrogate())
            return QChar::surrogateToUcs4(text[i - 1].unicode(), u);
    }
    return 0;
}

// Letters, digits and the marks that combine with them (an accent written as
// a combining character, the vowel signs of Indic scripts): a mark belongs to
// the word it stands in.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

bool isWordAt(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (u < 0x80)
        return AsciiWord[u];
    if (QChar::isSurrogate(u)) {
        const char32_t cp = pairAt(text, i);
        return cp != 0 && isWordCharacter(cp);
    }
    return isWordCharacter(char32_t(u));
}

bool isWordStart(QStringView text, qsizetype i)
{
    return isWordAt(text, i) && (i == 0 || !isWordAt(text, i - 1));
}

bool isDelimiterAt(QStringView text, qsizetype i)
{
    return i >= text.size() || !isWordAt(text, i);
}

char16_t foldUnit(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    const char32_t folded = QChar::toCaseFolded(char32_t(u));
    return folded <= 0xffff ? char16_t(folded) : u;
}

// The unit at i after simple case folding of the code point it belongs to.
char16_t foldAt(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (!QChar::isSurrogate(u))
        return foldUnit(u);
    const char32_t cp = pairAt(text, i);
    if (cp == 0)
        return u;
    const char32_t folded = QChar::toCaseFolded(cp);
    if (folded <= 0xffff)
        return u;
    return QChar::isHighSurrogate(u) ? QChar::highSurrogate(folded) : QChar::lowSurrogate(folded);
}

// Every BMP unit whose folding differs from itself, as (folded, unit), sorted.
const std::vector<std::pair<char16_t, char16_t>> &foldSources()
{
    static const std::vector<std::pair<char16_t, char16_t>> table = [] {
        std::vector<std::pair<char16_t, char16_t>> t;
        for (char32_t c = 0; c <= 0xffff; ++c) {
            const auto u = char16_t(c);
            if (QChar::isSurrogate(u))
                continue;
            const char16_t f = foldUnit(u);
            if (f != u)
                t.emplace_back(f, u);
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// --- Candidate scan -----------------------------------------------------------

// The units that may stand at one place of a match: a few exact values, or
// (for half a surrogate pair, compared folded) every unit of a range.
struct UnitSet
{
    static constexpr int MaxValues = 8;
    std::array<char16_t, MaxValues> values {};
    int count = 0;
    char16_t rangeLow = 0, rangeHigh = 0xffff; // used when count == 0
    // A bit ignored in the comparison: a pair of units that differ in one bit
    // only (A/a, \u00c9/\u00e9, \u0100/\u0101) is held as one value.
    char16_t ignored = 0;

    bool contains(char16_t u) const
    {
        if (count == 0)
            return u >= rangeLow && u <= rangeHigh;
        for (int k = 0; k < count; ++k)
            if (char16_t(u | ignored) == values[k])
                return true;
        return false;
    }

    void joinPair()
    {
        const auto bit = char16_t(values[0] ^ values[1]);
        if (count == 2 && std::has_single_bit(unsigned(bit))) {
            values[0] |= bit;
            count = 1;
            ignored = bit;
        }
    }
};

// The units whose folding (or, matching case, whose value) is that of the
// pattern's unit.
UnitSet unitsFor(char16_t unit, char16_t folded, bool matchCase)
{
    UnitSet units;
    if (matchCase) {
        units.values[units.count++] = unit;
    } else if (QChar::isHighSurrogate(unit)) {
        units.rangeLow = 0xd800;
        units.rangeHigh = 0xdbff;
    } else if (QChar::isLowSurrogate(unit)) {
        units.rangeLow = 0xdc00;
        units.rangeHigh = 0xdfff;
    } else {
        if (foldUnit(folded) == folded)
            units.values[units.count++] = folded;
        const auto &table = foldSources();
        auto it = std::lower_bound(table.begin(), table.end(),
                                   std::pair<char16_t, char16_t>(folded, 0));
        for (; it != table.end() && it->first == folded; ++it) {
            if (units.count == UnitSet::MaxValues) { // never for Unicode's foldings
                units = UnitSet();
                break;
            }
            units.values[units.count++] = it->second;
        }
        units.joinPair();
    }
    return units;
}

// One search: the candidates are tested for the pattern's first and last unit
// a block at a time, and those that pass are checked in full, in order.
struct Search
{
    QStringView text;
    const char16_t *data;
    qsizetype m;
    const char16_t *folded; // the pattern, folded unless matching case
    const char16_t *pattern;
    bool matchCase, wholeWord;
    UnitSet first, last; // last is unused (count 0, full range) for a one-unit pattern
};

inline bool matchesAt(const Search &s, qsizetype p)
{
    if (s.wholeWord && !isWordStart(s.text, p))
        return false;
    if (s.matchCase) {
        if (std::memcmp(s.data + p, s.pattern, size_t(s.m) * sizeof(char16_t)) != 0)
            return false;
    } else {
        for (qsizetype j = 0; j < s.m; ++j)
            if (foldAt(s.text, p + j) != s.folded[j])
                return false;
    }
    return !s.wholeWord || isDelimiterAt(s.text, p + s.m);
}

inline bool passesFilter(const Search &s, qsizetype p)
{
    return s.first.contains(s.data[p]) && s.last.contains(s.data[p + s.m - 1]);
}

qsizetype scanScalar(const Search &s, qsizetype from, qsizetype to, bool forward)
{
    if (forward) {
        for (qsizetype i = from; i <= to; ++i)
            if (passesFilter(s, i) && matchesAt(s, i))
                return i;
    } else {
        for (qsizetype i = from; i >= to; --i)
            if (passesFilter(s, i) && matchesAt(s, i))
                return i;
    }
    return -1;
}

#if defined(__x86_64__) && defined(__SSE2__)
#define QUORV_VECTOR_SCAN 1

// Blocks of 32 candidates: the first unit of each candidate and the last unit
// of its would-be match are compared with the pattern's sets, and only the
// candidates that pass both are checked in full, in the search's order; runs
// of 64 candidates where none passes are passed over with one branch. Each
// instruction set gets its own copy of the kernel (a function compiled for
// AVX2 cannot share inlined code with one compiled for the baseline).

struct Sse2
{
    using V = __m128i;
    static constexpr int Lanes = 8;
#define QUORV_ISA_FN [[gnu::always_inline]] static inline
    QUORV_ISA_FN V load(const char16_t *p)
    {
        return _mm_loadu_si128(reinterpret_cast<const V *>(p));
    }
    QUORV_ISA_FN V set1(char16_t c)
    {
        return _mm_set1_epi16(short(c));
    }
    QUORV_ISA_FN V eq(V a, V b)
    {
        return _mm_cmpeq_epi16(a, b);
    }
    QUORV_ISA_FN V either(V a, V b)
    {
        return _mm_or_si128(a, b);
    }
    QUORV_ISA_FN V both(V a, V b)
    {
        return _mm_and_si128(a, b);
    }
    // Two bits per unit.
    QUORV_ISA_FN quint64 bits(V a)
    {
        return quint32(_mm_movemask_epi8(a));
    }
    QUORV_ISA_FN bool any(V a)
    {
        return _mm_movemask_epi8(a) != 0;
    }
#undef QUORV_ISA_FN
};

struct Avx2
{
    using V = __m256i;
    static constexpr int Lanes = 16;
#define QUORV_ISA_FN [[gnu::always_inline, gnu::target("avx2")]] static inline
    QUORV_ISA_FN V load(const char16_t *p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const V *>(p));
    }
    QUORV_ISA_FN V set1(char16_t c)
    {
        return _mm256_set1_epi16(short(c));
    }
    QUORV_ISA_FN V eq(V a, V b)
    {
        return _mm256_cmpeq_epi16(a, b);
    }
    QUORV_ISA_FN V either(V a, V b)
    {
        return _mm256_or_si256(a, b);
    }
    QUORV_ISA_FN V both(V a, V b)
    {
        return _mm256_and_si256(a, b);
    }
    QUORV_ISA_FN quint64 bits(V a)
    {
        return quint32(_mm256_movemask_epi8(a));
    }
    QUORV_ISA_FN bool any(V a)
    {
        return !_mm256_testz_si256(a, a);
    }
#undef QUORV_ISA_FN
};

constexpr int Block = 32;
constexpr int Any = 0; // a set of any size, counted at run time
constexpr int None = -1; // no test of the last unit

// Defines scanBlocks<Isa> (candidates from `from` towards `to`, both included)
// and scanWith<Isa>, which picks the instance for the sets' sizes. With Fold,
// each set's ignored bit is set in the text's units before they are compared.
#define QUORV_DEFINE_BLOCK_SCAN(ISA, ATTR)                                                         \
    struct Sets##ISA                                                                               \
    {                                                                                              \
        ISA::V first[UnitSet::MaxValues], last[UnitSet::MaxValues];                                \
        ISA::V firstIgnored, lastIgnored;                                                          \
        int nf, nl;                                                                                \
        qsizetype offset; /* of the last unit from the first */                                    \
    };                                                                                             \
    /* Lanes whose unit at p is in the set. */                                                     \
    template<int N, bool Fold>                                                                     \
    [[gnu::always_inline]] ATTR inline ISA::V inSet##ISA(const char16_t *p, const ISA::V *set,     \
                                                         int n, ISA::V ignored)                    \
    {                                                                                              \
        ISA::V a = ISA::load(p);                                                                   \
        if constexpr (Fold)                                                                        \
            a = ISA::either(a, ignored);                                                           \
        ISA::V hit = ISA::eq(a, set[0]);                                                           \
        for (int k = 1; k < (N == Any ? n : N); ++k)                                               \
            hit = ISA::either(hit, ISA::eq(a, set[k]));                                            \
        return hit;                                                                                \
    }                                                                                              \
    /* Lanes whose candidate at p passes the first and the last unit's test. */                    \
    template<int NF, int NL, bool Fold>                                                            \
    [[gnu::always_inline]] ATTR inline ISA::V candidates##ISA(const char16_t *p,                   \
                                                              const Sets##ISA &t)                  \
    {                                                                                              \
        const ISA::V hit = inSet##ISA<NF, Fold>(p, t.first, t.nf, t.firstIgnored);                 \
        if constexpr (NL == None)                                                                  \
            return hit;                                                                            \
        else                                                                                       \
            return ISA::both(hit,                                                                  \
                             inSet##ISA<NL, Fold>(p + t.offset, t.last, t.nl, t.lastIgnored));     \
    }                                                                                              \
    /* Whether any of the 2 * Block candidates at p passes. */                                     \
    template<int NF, int NL, bool Fold>                                                            \
    [[gnu::always_inline]] ATTR inline bool anyCandidate##ISA(const char16_t *p,                   \
                                                              const Sets##ISA &t)                  \
    {                                                                                              \
        ISA::V acc = candidates##ISA<NF, NL, Fold>(p, t);                                          \
        _Pragma("GCC unroll 8") for (int q = 1; q < 2 * Block / ISA::Lanes; ++q)                   \
        {                                                                                          \
            acc = ISA::either(acc, candidates##ISA<NF, NL, Fold>(p + q * ISA::Lanes, t));          \
        }                                                                                          \
        return ISA::any(acc);                                                                      \
    }                                                                                              \
    /* Two bits for each of the Block candidates at p that passes. */                              \
    template<int NF, int NL, bool Fold>                                                            \
    [[gnu::always_inline]] ATTR inline quint64 blockMask##ISA(const char16_t *p,                   \
                                                              const Sets##ISA &t)                  \
    {                                                                                              \
        quint64 m = 0;                                                                             \
        _Pragma("GCC unroll 8") for (int q = 0; q < Block / ISA::Lanes; ++q)                       \
        {                                                                                          \
            m |= ISA::bits(candidates##ISA<NF, NL, Fold>(p + q * ISA::Lanes, t))                   \
                << (q * 2 * ISA::Lanes);                                                           \
        }                                                                                          \
        return m;                                                                                  \
    }                                                                                              \
    template<int NF, int NL, bool Fold>                                                            \
    ATTR qsizetype scanBlocks##ISA(const Search &s, qsizetype from, qsizetype to, bool forward)    \
    {                                                                                              \
        Sets##ISA t;                                                                               \
        t.nf = NF == Any ? s.first.count : NF;                                                     \
        t.nl = NL == Any ? s.last.count : NL;                                                      \
        for (int k = 0; k < t.nf; ++k)                                                             \
            t.first[k] = ISA::set1(s.first.values[k]);                                             \
        for (int k = 0; k < t.nl; ++k)                                                             \
            t.last[k] = ISA::set1(s.last.values[k]);                                               \
        t.firstIgnored = ISA::set1(s.first.ignored);                                               \
        t.lastIgnored = ISA::set1(s.last.ignored);                                                 \
        t.offset = s.m - 1;                                                                        \
        const char16_t *const data = s.data;                                                       \
        if (forward) {                                                                             \
            qsizetype i = from;                                                                    \
            for (; to - i >= Block - 1; i += Block) {                                              \
                while (to - i >= 2 * Block - 1 && !anyCandidate##ISA<NF, NL, Fold>(data + i, t))   \
                    i += 2 * Block;                                                                \
                if (to - i < Block - 1)                                                            \
                    break;                                                                         \
                for (quint64 m = blockMask##ISA<NF, NL, Fold>(data + i, t); m;                     \
                     m &= m - 1, m &= m - 1) {                                                     \
                    const qsizetype c = i + std::countr_zero(m) / 2;                               \
                    if (matchesAt(s, c))                                                           \
                        return c;                                                                  \
                }                                                                                  \
            }                                                                                      \
            return scanScalar(s, i, to, true);                                                     \
        }                                                                                          \
        qsizetype i = from;                                                                        \
        for (; i - to >= Block - 1; i -= Block) {                                                  \
            while (i - to >= 2 * Block - 1                                                         \
                   && !anyCandidate##ISA<NF, NL, Fold>(data + i - (2 * Block - 1), t))             \
                i -= 2 * Block;                                                                    \
            if (i - to < Block - 1)                                                                \
                break;                                                                             \
            const qsizetype base = i - (Block - 1);                                                \
            for (quint64 m = blockMask##ISA<NF, NL, Fold>(data + base, t); m;) {                   \
                const int bit = 63 - std::countl_zero(m);                                          \
                if (matchesAt(s, base + bit / 2))                                                  \
                    return base + bit / 2;                                                         \
                m &= ~(quint64(3) << (bit & ~1));                                                  \
            }                                                                                      \
        }                                                                                          \
        return scanScalar(s, i, to, false);                                                        \
    }                                                                                              \
    ATTR qsizetype scanWith##ISA(const Search &s, qsizetype from, qsizetype to, bool forward)      \
    {                                                                                              \
        const bool single = s.first.count == 1;                                                    \
        if (s.m == 1 || s.last.count == 0) {                                                       \
            if (single && s.first.ignored == 0)                                                    \
                return scanBlocks##ISA<1, None, false>(s, from, to, forward);                      \
            return single ? scanBlocks##ISA<1, None, true>(s, from, to, forward)                   \
                          : scanBlocks##ISA<Any, None, true>(s, from, to, forward);                \
        }                                                                                          \
        if (single && s.last.count == 1) {                                                         \
            if (s.first.ignored == 0 && s.last.ignored == 0)                                       \
                return scanBlocks##ISA<1, 1, false>(s, from, to, forward);                         \
            return scanBlocks##ISA<1, 1, true>(s, from, to, forward);                              \
        }                                                                                          \
        return scanBlocks##ISA<Any, Any, true>(s, from, to, forward);                              \
    }

QUORV_DEFINE_BLOCK_SCAN(Sse2, )
QUORV_DEFINE_BLOCK_SCAN(Avx2, [[gnu::target("avx2")]])
#undef QUORV_DEFINE_BLOCK_SCAN

#endif

// The first candidate from `from` towards `to` (both included) that matches.
qsizetype scan(const Search &s, qsizetype from, qsizetype to, bool forward)
{
    // A first unit that is only known as a range is tested one unit at a time.
    if (s.first.count == 0)
        return scanScalar(s, from, to, forward);
#ifdef QUORV_VECTOR_SCAN
    // QUORV_NO_AVX2 keeps to the baseline code (its tests run on AVX2 machines).
    static const bool avx2
        = __builtin_cpu_supports("avx2") && !qEnvironmentVariableIsSet("QUORV_NO_AVX2");
    return avx2 ? scanWithAvx2(s, from, to, forward) : scanWithSse2(s, from, to, forward);
#else
    return scanScalar(s, from, to, forward);
#endif
}

} // namespace

std::optional<qsizetype> ScanText(QStringView text, qsizetype selStart, qsizetype selLength,
                                  QStringView pattern, FindOptions options)
{
    const qsizetype length = text.size();
    const qsizetype m = pattern.size();
    if (length <= 0 || m <= 0)
        return std::nullopt;
    if (selStart < 0 || selLength < 0 || selStart > length || selLength > length - selStart)
        return std::nullopt;

    const bool forward = options & frDown;
    const bool matchCase = options & frMatchCase;
    const bool wholeWord = options & frWholeWord;

    // The candidates run from first towards last, both included.
    qsizetype first, last;
    if (forward) {
        const qsizetype start = selStart + selLength;
        if (m > length - start)
            return std::nullopt;
        // Whole words: the word starts after the search start.
        first = wholeWord ? start + 1 : start;
        last = length - m;
        if (first > last)
            return std::nullopt;
    } else {
        if (selStart < m)
            return std::nullopt;
        first = selStart - m;
        last = 0;
    }

    QVarLengthArray<char16_t, 256> folded(m);
    for (qsizetype j = 0; j < m; ++j)
        folded[j] = matchCase ? pattern[j].unicode() : foldAt(pattern, j);
    Search search { text,
                    text.utf16(),
                    m,
                    folded.constData(),
                    pattern.utf16(),
                    matchCase,
                    wholeWord,
                    unitsFor(pattern[0].unicode(), folded[0], matchCase),
                    UnitSet() };
    if (m > 1)
        search.last = unitsFor(pattern[m - 1].unicode(), folded[m - 1], matchCase);
    const qsizetype found = scan(search, first, last, forward);
    if (found < 0)
        return std::nullopt;
    return found;
}

QList<qsizetype> scanAll(QStringView text, qsizetype from, QStringView pattern, FindOptions options)
{
    QList<qsizetype> found;
    while (const auto match = ScanText(text, from, 0, pattern, options)) {
        found.append(*match);
        from = (options & frDown) ? *match + pattern.size() : *match;
    }
    return found;
}

namespace {

// --- ASCII bytes --------------------------------------------------------------

constexpr unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

bool isAsciiLetter(unsigned char c)
{
    return lowerAscii(c) >= 'a' && lowerAscii(c) <= 'z';
}

struct AsciiSearch
{
    const unsigned char *data;
    qsizetype n;
    const unsigned char *pattern; // lower case unless matching case
    qsizetype m;
    bool matchCase, wholeWord;

    bool isWord(qsizetype i) const { return data[i] < 0x80 && AsciiWord[data[i]]; }

    bool matchesAt(qsizetype p) const
    {
        if (wholeWord && (!isWord(p) || (p > 0 && isWord(p - 1))))
            return false;
        if (matchCase) {
            if (std::memcmp(data + p, pattern, size_t(m)) != 0)
                return false;
        } else {
            for (qsizetype j = 0; j < m; ++j)
                if (lowerAscii(data[p + j]) != pattern[j])
                    return false;
        }
        return !wholeWord || p + m >= n || !isWord(p + m);
    }

    // The byte test of a candidate's first and last unit.
    bool passes(qsizetype p) const
    {
        if (matchCase)
            return data[p] == pattern[0] && data[p + m - 1] == pattern[m - 1];
        return lowerAscii(data[p]) == pattern[0] && lowerAscii(data[p + m - 1]) == pattern[m - 1];
    }

    // The first match among the candidates from..to (ascending, both included).
    qsizetype forward(qsizetype from, qsizetype to) const
    {
        qsizetype i = from;
#if defined(__x86_64__) && defined(__SSE2__)
        // Sixteen candidates at a time: their first and last units compared,
        // letters with the case bit set when the case does not matter.
        const auto foldMask
            = [&](unsigned char c) { return char(!matchCase && isAsciiLetter(c) ? 0x20 : 0); };
        const __m128i firstFold = _mm_set1_epi8(foldMask(pattern[0]));
        const __m128i lastFold = _mm_set1_epi8(foldMask(pattern[m - 1]));
        const __m128i first = _mm_set1_epi8(char(pattern[0]));
        const __m128i last = _mm_set1_epi8(char(pattern[m - 1]));
        for (; to - i >= 15; i += 16) {
            const auto *p = reinterpret_cast<const __m128i *>(data + i);
            const auto *q = reinterpret_cast<const __m128i *>(data + i + m - 1);
            const __m128i a = _mm_or_si128(_mm_loadu_si128(p), firstFold);
            const __m128i b = _mm_or_si128(_mm_loadu_si128(q), lastFold);
            auto bits = unsigned(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            for (; bits; bits &= bits - 1) {
                const qsizetype c = i + std::countr_zero(bits);
                if (matchesAt(c))
                    return c;
            }
        }
#endif
        for (; i <= to; ++i)
            if (passes(i) && matchesAt(i))
                return i;
        return -1;
    }

    // The first match among the candidates from..to (descending).
    qsizetype backward(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i >= to; --i)
            if (passes(i) && matchesAt(i))
                return i;
        return -1;
    }
};

} // namespace

QList<qsizetype> scanAllAscii(QByteArrayView text, qsizetype from, QByteArrayView pattern,
                              FindOptions options)
{
    QList<qsizetype> found;
    const qsizetype n = text.size();
    const qsizetype m = pattern.size();
    if (n <= 0 || m <= 0 || from < 0 || from > n)
        return found;
    const bool forward = options & frDown;
    QVarLengthArray<unsigned char, 256> folded(m);
    for (qsizetype j = 0; j < m; ++j) {
        const auto c = static_cast<unsigned char>(pattern[j]);
        folded[j] = (options & frMatchCase) ? c : lowerAscii(c);
    }
    const AsciiSearch search { reinterpret_cast<const unsigned char *>(text.data()),
                               n,
                               folded.constData(),
                               m,
                               bool(options & frMatchCase),
                               bool(options & frWholeWord) };
    // The candidates of each search as in ScanText, from the selection (empty)
    // at `from`.
    if (forward) {
        while (m <= n - from) {
            const qsizetype first = search.wholeWord ? from + 1 : from;
            if (first > n - m)
                break;
            const qsizetype match = search.forward(first, n - m);
            if (match < 0)
                break;
            found.append(match);
            from = match + m;
        }
    } else {
        while (from >= m) {
            const qsizetype match = search.backward(from - m, 0);
            if (match < 0)
                break;
            found.append(match);
            from = match;
        }
    }
    return found;
}

bool equalFolded(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAt(a, i) != foldAt(b, i))
            return false;
    return true;
}

} // namespace quorv
