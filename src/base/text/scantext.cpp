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

namespace {

// --- UTF-8 bytes --------------------------------------------------------------

// The length of the UTF-8 sequence that byte b starts, or 0 for a byte that
// starts none.
constexpr int sequenceLength(unsigned char b)
{
    return b < 0x80 ? 1 : b < 0xc2 ? 0 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : b < 0xf5 ? 4 : 0;
}

constexpr int encodedLength(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

constexpr unsigned char leadByte(char32_t c)
{
    return static_cast<unsigned char>(c < 0x80          ? c
                                          : c < 0x800   ? 0xc0 | (c >> 6)
                                          : c < 0x10000 ? 0xe0 | (c >> 12)
                                                        : 0xf0 | (c >> 18));
}

// A character of a UTF-8 text and its length in bytes; length 0 where no
// character starts.
struct Decoded
{
    char32_t c = 0;
    int length = 0;
};

// The character whose UTF-8 starts at data[i] (of n bytes).
inline Decoded decodeAt(const unsigned char *data, qsizetype n, qsizetype i)
{
    const unsigned char b = data[i];
    if (b < 0x80)
        return { b, 1 };
    const int length = sequenceLength(b);
    if (length == 0 || length > n - i)
        return {};
    char32_t c = b & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char t = data[i + k];
        if ((t & 0xc0) != 0x80)
            return {};
        c = (c << 6) | (t & 0x3f);
    }
    return { c, length };
}

// The character whose UTF-8 ends before data[i] (i > 0).
inline Decoded decodeBefore(const unsigned char *data, qsizetype i)
{
    qsizetype j = i - 1;
    while (j > 0 && i - j < 4 && (data[j] & 0xc0) == 0x80)
        --j;
    const Decoded d = decodeAt(data, i, j);
    return j + d.length == i ? d : Decoded();
}

// foldAt for a whole code point: simple case folding where it keeps the
// character's plane (the BMP, or beyond it), as the folding of UTF-16 units.
inline char32_t foldCodePoint(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const char32_t folded = QChar::toCaseFolded(c);
    return (folded > 0xffff) == (c > 0xffff) ? folded : c;
}

inline bool isWordCodePoint(char32_t c)
{
    return c < 0x80 ? AsciiWord[c] : isWordCharacter(c);
}

// A few byte values.
struct ByteSet
{
    static constexpr int MaxValues = 16;
    std::array<unsigned char, MaxValues> values {};
    int count = 0;

    bool add(unsigned char b)
    {
        if (contains(b))
            return true;
        if (count == MaxValues)
            return false;
        values[std::size_t(count++)] = b;
        return true;
    }
    bool contains(unsigned char b) const
    {
        for (int k = 0; k < count; ++k)
            if (values[std::size_t(k)] == b)
                return true;
        return false;
    }
};

// The characters that can stand in a match for one character of the pattern
// (folded unless matching case): the bytes they start with, and the range
// of their lengths.
struct Alternatives
{
    ByteSet leads;
    int minLength = 4, maxLength = 1;
    bool add(char32_t c)
    {
        minLength = std::min(minLength, encodedLength(c));
        maxLength = std::max(maxLength, encodedLength(c));
        return leads.add(leadByte(c));
    }
};

// For a folded character of the pattern.
std::optional<Alternatives> foldedAlternatives(char32_t c)
{
    Alternatives a;
    if (c > 0xffff) {
        // Beyond the BMP a character folds only to one beyond it, of four
        // bytes; only their first byte is tested here.
        for (unsigned char b = 0xf0; b <= 0xf4; ++b)
            a.leads.add(b);
        a.minLength = a.maxLength = 4;
        return a;
    }
    // A folded character of the BMP: itself where it folds to itself, and
    // every character that folds to it.
    if (foldCodePoint(c) == c)
        a.add(c);
    const auto &table = foldSources();
    for (auto it = std::lower_bound(table.begin(), table.end(),
                                    std::pair<char16_t, char16_t>(char16_t(c), 0));
         it != table.end() && it->first == c; ++it)
        if (!a.add(it->second))
            return std::nullopt;
    if (a.leads.count == 0)
        a.minLength = a.maxLength = encodedLength(c);
    return a;
}

struct Utf8Search
{
    QVarLengthArray<char32_t, 256> chars; // folded unless matching case
    QByteArray utf8; // the pattern, when matching case
    bool matchCase = false, wholeWord = false;
    // A candidate's byte at 0 must be in `first` and, with secondOffset > 0,
    // its byte at secondOffset in `second`.
    ByteSet first, second;
    qsizetype secondOffset = 0;
    qsizetype minBytes = 0, maxBytes = 0; // of a match; minBytes > secondOffset
};

std::optional<Utf8Search> utf8Search(QStringView pattern, FindOptions options)
{
    Utf8Search s;
    s.matchCase = options & frMatchCase;
    s.wholeWord = options & frWholeWord;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == pattern.size() || !pattern[i + 1].isLowSurrogate())
                return std::nullopt;
            c = QChar::surrogateToUcs4(char16_t(c), pattern[++i].unicode());
        } else if (QChar::isLowSurrogate(c)) {
            return std::nullopt;
        }
        s.chars.append(s.matchCase ? c : foldCodePoint(c));
    }
    if (s.chars.isEmpty())
        return std::nullopt;
    if (s.matchCase) {
        s.utf8 = pattern.toUtf8();
        s.minBytes = s.maxBytes = s.utf8.size();
        s.first.add(static_cast<unsigned char>(s.utf8.front()));
        if (s.utf8.size() > 1) {
            s.secondOffset = s.utf8.size() - 1;
            s.second.add(static_cast<unsigned char>(s.utf8.back()));
        }
        return s;
    }
    // The second test is on the last character whose place in a match is
    // fixed: all those before it have one length.
    bool fixed = true;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < s.chars.size(); ++i) {
        const auto a = foldedAlternatives(s.chars[i]);
        if (!a)
            return std::nullopt;
        if (i == 0) {
            s.first = a->leads;
        } else if (fixed) {
            s.second = a->leads;
            s.secondOffset = offset;
        }
        s.minBytes += a->minLength;
        s.maxBytes += a->maxLength;
        fixed = fixed && a->minLength == a->maxLength;
        offset += a->minLength;
    }
    return s;
}

// Bytes [lo, lo + n) of the text; with atEnd, the text ends after them.
struct Window
{
    const unsigned char *data;
    qsizetype lo, n;
    bool atEnd;
};

// The end (in the window) of a match at i, or -1. The candidate has the
// character before it in the window, or starts the text; the match has the
// character after it, or ends the text.
inline qsizetype matchEnd(const Utf8Search &s, const Window &w, qsizetype i)
{
    const unsigned char *d = w.data;
    if (s.wholeWord) {
        const Decoded at = decodeAt(d, w.n, i);
        if (at.length == 0 || !isWordCodePoint(at.c))
            return -1;
        if (i > 0) {
            const Decoded before = decodeBefore(d, i);
            if (before.length && isWordCodePoint(before.c))
                return -1;
        }
    }
    qsizetype j = i;
    if (s.matchCase) {
        const qsizetype m = s.utf8.size();
        if (w.n - i < m || std::memcmp(d + i, s.utf8.constData(), size_t(m)) != 0)
            return -1;
        j += m;
    } else {
        for (const char32_t c : s.chars) {
            if (j >= w.n)
                return -1;
            const Decoded t = decodeAt(d, w.n, j);
            if (t.length == 0 || foldCodePoint(t.c) != c)
                return -1;
            j += t.length;
        }
    }
    if (s.wholeWord && j < w.n) {
        const Decoded after = decodeAt(d, w.n, j);
        if (after.length && isWordCodePoint(after.c))
            return -1;
    }
    return j;
}

inline bool passesBytes(const Utf8Search &s, const unsigned char *d, qsizetype i)
{
    return s.first.contains(d[i])
        && (s.secondOffset == 0 || s.second.contains(d[i + s.secondOffset]));
}

#if defined(__x86_64__) && defined(__SSE2__)
// The candidates of 16 bytes at d whose bytes pass the tests, one bit each.
struct ByteFilter
{
    __m128i first[ByteSet::MaxValues], second[ByteSet::MaxValues];
    int nf, ns;
    qsizetype offset;

    explicit ByteFilter(const Utf8Search &s)
        : nf(s.first.count)
        , ns(s.secondOffset > 0 ? s.second.count : 0)
        , offset(s.secondOffset)
    {
        for (int k = 0; k < nf; ++k)
            first[k] = _mm_set1_epi8(char(s.first.values[std::size_t(k)]));
        for (int k = 0; k < ns; ++k)
            second[k] = _mm_set1_epi8(char(s.second.values[std::size_t(k)]));
    }
    static __m128i inSet(const unsigned char *p, const __m128i *set, int n)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_setzero_si128();
        for (int k = 0; k < n; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(a, set[k]));
        return hit;
    }
    unsigned bits(const unsigned char *d) const
    {
        __m128i hit = inSet(d, first, nf);
        if (offset > 0)
            hit = _mm_and_si128(hit, inSet(d + offset, second, ns));
        return unsigned(_mm_movemask_epi8(hit));
    }
};
#endif

// The first match among the candidates from..to of the window, ascending.
qsizetype forwardIn(const Utf8Search &s, const Window &w, qsizetype from, qsizetype to,
                    qsizetype *end)
{
    qsizetype i = from;
#if defined(__x86_64__) && defined(__SSE2__)
    const ByteFilter filter(s);
    for (; to - i >= 15; i += 16) {
        for (unsigned bits = filter.bits(w.data + i); bits; bits &= bits - 1) {
            const qsizetype c = i + std::countr_zero(bits);
            if ((*end = matchEnd(s, w, c)) >= 0)
                return c;
        }
    }
#endif
    for (; i <= to; ++i)
        if (passesBytes(s, w.data, i) && (*end = matchEnd(s, w, i)) >= 0)
            return i;
    return -1;
}

// The first match among the candidates from..to of the window, descending,
// that ends at or before limit.
qsizetype backwardIn(const Utf8Search &s, const Window &w, qsizetype from, qsizetype to,
                     qsizetype limit, qsizetype *end)
{
    qsizetype i = from;
#if defined(__x86_64__) && defined(__SSE2__)
    const ByteFilter filter(s);
    for (; i - to >= 15; i -= 16) {
        const qsizetype base = i - 15;
        for (unsigned bits = filter.bits(w.data + base); bits;) {
            const int bit = 31 - std::countl_zero(bits);
            const qsizetype c = base + bit;
            if ((*end = matchEnd(s, w, c)) >= 0 && *end <= limit)
                return c;
            bits &= ~(1U << bit);
        }
    }
#endif
    for (; i >= to; --i)
        if (passesBytes(s, w.data, i) && (*end = matchEnd(s, w, i)) >= 0 && *end <= limit)
            return i;
    return -1;
}

} // namespace

Utf8Scan scanUtf8(qsizetype size, const ByteReader &read, qsizetype selStart, qsizetype selEnd,
                  QStringView pattern, FindOptions options, qsizetype window)
{
    const Utf8Scan none;
    if (size <= 0 || pattern.isEmpty() || selStart < 0 || selEnd < selStart || selEnd > size)
        return none;
    for (const qsizetype at : { selStart, selEnd }) {
        if (at < size && (static_cast<unsigned char>(read(at, at + 1).front()) & 0xc0) == 0x80)
            return { Utf8Scan::NotTaken, {} };
    }
    const std::optional<Utf8Search> search = utf8Search(pattern, options);
    if (!search)
        return { Utf8Scan::NotTaken, {} };
    const Utf8Search &s = *search;
    // A window holds the character before its first candidate and the one
    // after the longest match at its last.
    constexpr qsizetype Context = 4;
    qsizetype span = std::max(window, 2 * (s.maxBytes + 2 * Context));
    const auto windowAt = [&](qsizetype lo, qsizetype hi) {
        const QByteArrayView bytes = read(lo, hi);
        return Window { reinterpret_cast<const unsigned char *>(bytes.data()), lo, hi - lo,
                        hi == size };
    };
    const auto grow = [&] { span = std::min(span * 2, std::max(size, span)); };
    qsizetype end = 0;

    if (options & frDown) {
        // Whole words: the word starts after the search start.
        qsizetype p = s.wholeWord ? selEnd + 1 : selEnd;
        while (p <= size - s.minBytes) {
            const qsizetype lo = std::max<qsizetype>(0, p - Context);
            const qsizetype hi = std::min(size, lo + span);
            const qsizetype to = hi == size ? size - s.minBytes : hi - s.maxBytes - Context;
            const Window w = windowAt(lo, hi);
            const qsizetype found = forwardIn(s, w, p - lo, to - lo, &end);
            if (found >= 0)
                return { Utf8Scan::Match, { lo + found, lo + end } };
            if (w.atEnd)
                break;
            p = to + 1;
            grow();
        }
        return none;
    }

    // Backward: the match ends at or before the selection's start.
    const qsizetype limit = selStart;
    qsizetype p = limit - s.minBytes;
    while (p >= 0) {
        const qsizetype hi = std::min(size, std::min(limit, p + s.maxBytes) + Context);
        const qsizetype lo = std::max<qsizetype>(0, hi - span);
        const qsizetype to = lo == 0 ? 0 : lo + Context;
        const Window w = windowAt(lo, hi);
        const qsizetype found = backwardIn(s, w, p - lo, to - lo, limit - lo, &end);
        if (found >= 0)
            return { Utf8Scan::Match, { lo + found, lo + end } };
        if (lo == 0)
            break;
        p = to - 1;
        grow();
    }
    return none;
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
