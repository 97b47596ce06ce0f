// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/profilescan.h"

#include "base/core/cp1252.h"
#include "base/core/text.h"
#include "base/profile/profilefile.h"
#include "base/profile/profilesyntax.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace quorv {

using namespace profile;

ProfileScan::ProfileScan(QStringView section, const QStringList &keys)
{
    const auto wanted = [](QStringView name) {
        Wanted w { name.toString().toCaseFolded(), {}, false, 0 };
        w.hash = hashUnits(w.folded);
        w.isAscii = true;
        for (const QChar c : w.folded)
            w.isAscii = w.isAscii && c.unicode() < 0x80;
        if (w.isAscii)
            w.ascii = w.folded.toLatin1();
        return w;
    };
    m_section = wanted(section);
    m_keys.reserve(std::size_t(keys.size()));
    for (const QString &key : keys) {
        m_keys.push_back(wanted(key));
        const qsizetype length = m_keys.back().ascii.size();
        if (m_keys.back().isAscii)
            m_asciiLengths |= length < 64 ? quint64(1) << length : 0;
    }

    std::size_t size = 8;
    while (size < m_keys.size() * 4)
        size *= 2;
    m_table.assign(size, -1);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        std::size_t slot = m_keys[i].hash & (size - 1);
        while (m_table[slot] >= 0) {
            if (m_keys[std::size_t(m_table[slot])].folded == m_keys[i].folded)
                break; // the same name asked twice: its first place answers for both
            slot = (slot + 1) & (size - 1);
        }
        if (m_table[slot] < 0) {
            m_table[slot] = int(i);
            ++m_distinct;
        }
    }
}

ProfileScan::~ProfileScan() = default;

int ProfileScan::findKey(const char *name, qsizetype size, const QString *decodedFolded) const
{
    // Most lines of a long section are not asked for, and their lengths already tell.
    if (!decodedFolded && size < 64 && !(m_asciiLengths & (quint64(1) << size)))
        return -1;
    const quint32 hash
        = decodedFolded ? hashUnits(*decodedFolded) : hashAscii(QByteArrayView(name, size));
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t slot = hash & mask; m_table[slot] >= 0; slot = (slot + 1) & mask) {
        const Wanted &w = m_keys[std::size_t(m_table[slot])];
        if (w.hash != hash)
            continue;
        if (decodedFolded) {
            if (w.folded == *decodedFolded)
                return m_table[slot];
        } else if (w.isAscii && w.ascii.size() == size) {
            qsizetype i = 0;
            while (i < size && lower(name[i]) == w.ascii[i])
                ++i;
            if (i == size)
                return m_table[slot];
        }
    }
    return -1;
}

namespace {

// The bytes that a line read as the one ASCII key must hold.
struct KeySearch
{
    explicit KeySearch(const QByteArray &folded)
        : key(folded)
    {
        const auto foldOf = [](char c) { return c >= 'a' && c <= 'z' ? char(0x20) : char(0); };
        first = key.front();
        last = key.back();
        firstFold = foldOf(first);
        lastFold = foldOf(last);
        // A name may spell a letter of the key with its twin, or start with
        // one that its decoding drops; the twin bytes not needed are "[",
        // looked for anyway.
        char *twin = twins;
        std::fill(std::begin(twins), std::end(twins), '[');
        for (const ProfileScan::FoldTwin &t : ProfileScan::foldTwins()) {
            if ((t.folded == 0 || key.contains(t.folded)) && twin != std::end(twins))
                *twin++ = t.leadByte;
        }
    }

    // Whether the name of a line may start at p (p + key.size() < the end).
    bool anchorAt(const char *d, qsizetype p) const
    {
        const qsizetype m = key.size();
        const char after = d[p + m];
        return char(d[p] | firstFold) == first && char(d[p + m - 1] | lastFold) == last
            && (after == '=' || isBlank(after));
    }

    bool candidateAt(const char *d, qsizetype p, qsizetype to) const
    {
        const char c = d[p];
        return c == '[' || isTwin(c) || (p + key.size() < to && anchorAt(d, p));
    }

    bool isTwin(char c) const { return c == twins[0] || c == twins[1] || c == twins[2]; }

    QByteArray key;
    char first, last, firstFold, lastFold;
    char twins[3];
};

// The first position p of d[from, to) where a line that the search must parse
// may be seen: a "[", a twin's lead byte, or the key's first byte with its last
// byte and a blank or "=" after the name (KeySearch::candidateAt); to when none.
using CandidateSearch = qsizetype (*)(const KeySearch &, const char *, qsizetype, qsizetype);

qsizetype nextCandidateBytewise(const KeySearch &s, const char *d, qsizetype from, qsizetype to)
{
    for (qsizetype p = from; p < to; ++p) {
        if (s.candidateAt(d, p, to))
            return p;
    }
    return to;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QUORV_CANDIDATES_X86 1
// One version per vector width: the same tests on 16 or 32 bytes at a time.
#define QUORV_CANDIDATES(name, isa, V, set1, load, eq, orv, andv, mask, width)                     \
    __attribute__((target(isa))) qsizetype name(const KeySearch &s, const char *d, qsizetype from, \
                                                qsizetype to)                                      \
    {                                                                                              \
        const qsizetype m = s.key.size();                                                          \
        const V first = set1(s.first), last = set1(s.last);                                        \
        const V firstFold = set1(s.firstFold), lastFold = set1(s.lastFold);                        \
        const V equals = set1('='), space = set1(' '), tab = set1('\t'), open = set1('[');         \
        const V twin0 = set1(s.twins[0]), twin1 = set1(s.twins[1]), twin2 = set1(s.twins[2]);      \
        qsizetype i = from;                                                                        \
        for (; i + m + (width) <= to; i += (width)) {                                              \
            const V a = load(reinterpret_cast<const V *>(d + i));                                  \
            const V b = load(reinterpret_cast<const V *>(d + i + m - 1));                          \
            const V c = load(reinterpret_cast<const V *>(d + i + m));                              \
            const V name = andv(eq(orv(a, firstFold), first), eq(orv(b, lastFold), last));         \
            const V after = orv(eq(c, equals), orv(eq(c, space), eq(c, tab)));                     \
            const V twin = orv(eq(a, twin0), orv(eq(a, twin1), eq(a, twin2)));                     \
            const V other = orv(eq(a, open), twin);                                                \
            const auto bits = unsigned(mask(orv(andv(name, after), other)));                       \
            if (bits)                                                                              \
                return i + std::countr_zero(bits);                                                 \
        }                                                                                          \
        return nextCandidateBytewise(s, d, i, to);                                                 \
    }

QUORV_CANDIDATES(nextCandidateSse2, "sse2", __m128i, _mm_set1_epi8, _mm_loadu_si128, _mm_cmpeq_epi8,
                 _mm_or_si128, _mm_and_si128, _mm_movemask_epi8, 16)
QUORV_CANDIDATES(nextCandidateAvx2, "avx2", __m256i, _mm256_set1_epi8, _mm256_loadu_si256,
                 _mm256_cmpeq_epi8, _mm256_or_si256, _mm256_and_si256, _mm256_movemask_epi8, 32)
#undef QUORV_CANDIDATES
#endif

CandidateSearch candidateSearch()
{
#ifdef QUORV_CANDIDATES_X86
    static const CandidateSearch search
        = __builtin_cpu_supports("avx2") ? nextCandidateAvx2 : nextCandidateSse2;
    return search;
#else
    return nextCandidateBytewise;
#endif
}

// The value of a key line whose content is whole, its value from valueBegin on.
QString keyValue(QByteArrayView whole, qsizetype valueBegin)
{
    // ValueMax characters take at most four bytes each; what lies beyond is cut anyway.
    const QByteArrayView value = whole.sliced(
        valueBegin, std::min(whole.size() - valueBegin, qsizetype(ProfileDocument::ValueMax) * 4));
    return cutText(decodePart(value, whole), ProfileDocument::ValueMax);
}

} // namespace

// One scan: the state carried from block to block.
class ProfileScan::Pass
{
public:
    // collect, when given, gets the section's key lines instead: the hash of
    // each folded name in the high half, the line's offset in the low one.
    explicit Pass(const ProfileScan &scan, bool locate = false,
                  std::vector<quint64> *collect = nullptr)
        : m_scan(scan)
        , m_values(scan.m_keys.size())
        , m_missing(scan.m_distinct)
        , m_locate(locate)
        , m_collect(collect)
    {
        if (m_missing == 0 && !collect)
            m_done = true;
        if (!collect && scan.m_keys.size() == 1 && scan.m_keys.front().isAscii
            && !scan.m_keys.front().ascii.isEmpty())
            m_search.emplace(scan.m_keys.front().ascii);
    }

    bool done() const { return m_done; }

    // Looks at the whole lines of d[0, size), d starting a line, and answers
    // where the first line that is not whole yet starts (size when eof).
    qsizetype feed(const char *d, qsizetype size, bool eof)
    {
        qsizetype pos = 0;
        while (pos < size && !m_done) {
            if (!m_inSection) {
                const qsizetype header = nextHeaderLine(d, pos, size);
                if (header < 0)
                    return consumed(eof ? size : lastLineStart(d, pos, size));
                pos = header;
            } else if (m_search) {
                // The section's lines are searched, not parsed one by one.
                const qsizetype limit = eof ? size : lastLineStart(d, pos, size);
                if (limit == pos)
                    return consumed(pos);
                searchBody(d, pos, limit);
                if (m_done)
                    break;
                pos = limit;
                continue;
            }
            const auto *lf
                = static_cast<const char *>(std::memchr(d + pos, '\n', std::size_t(size - pos)));
            const qsizetype lfAt = lf ? lf - d : size;
            const auto *cr
                = static_cast<const char *>(std::memchr(d + pos, '\r', std::size_t(lfAt - pos)));
            qsizetype contentEnd = lfAt;
            qsizetype end = lf ? lfAt + 1 : size;
            if (cr) {
                contentEnd = cr - d;
                if (contentEnd + 1 == size && !eof)
                    return consumed(pos); // a CR LF may be split between blocks
                end = (contentEnd + 1 < size && d[contentEnd + 1] == '\n') ? contentEnd + 2
                                                                           : contentEnd + 1;
            } else if (!lf && !eof) {
                return consumed(pos);
            }
            line(d, pos, contentEnd, end);
            pos = end;
        }
        return consumed(m_done ? size : pos);
    }

    // Where d[0] lies in the document: the spans of locate are the document's offsets.
    void setBase(qsizetype base) { m_base = base; }

    bool sectionFound() const { return m_inSection; }
    // Where the section's header line starts, -1 without it.
    qsizetype headerAt() const { return m_headerAt; }
    // How many bytes of the section's body the scan passed before it stopped.
    qsizetype sectionPassed() const
    {
        return m_inSection ? std::max<qsizetype>(m_stoppedAt - m_bodyStart, 0) : 0;
    }

    // At the document's end, d[0, size) its last bytes: the section, if any,
    // reaches to there.
    void finish(const char *d, qsizetype size)
    {
        if (!m_inSection || m_done)
            return;
        m_sectionEnd = m_base + size;
        m_stoppedAt = m_sectionEnd;
        if (m_locate && m_search)
            findLastKey(d, size);
    }

    // For locate, once the scan has ended; nullopt when the bytes at hand could
    // not tell where a new key goes.
    std::optional<ProfileLocation> location() const
    {
        ProfileLocation where;
        where.sectionFound = m_inSection;
        where.key = m_found;
        where.rewrittenName = m_rewrittenName;
        if (m_inSection && m_found.begin < 0) {
            if (!m_lastKeyKnown)
                return std::nullopt;
            where.lastKey = m_lastKey;
        }
        return where;
    }

    ProfileValues values()
    {
        // A name asked twice answers in each place.
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            if (m_values[i])
                continue;
            for (std::size_t j = 0; j < i; ++j) {
                if (m_scan.m_keys[j].folded == m_scan.m_keys[i].folded) {
                    m_values[i] = m_values[j];
                    break;
                }
            }
        }
        return std::move(m_values);
    }

private:
    qsizetype consumed(qsizetype pos)
    {
        if (pos > 0)
            m_atFileStart = false; // the next block starts past the file's first byte
        return pos;
    }

    // The start of the next line from pos on whose first byte past blanks is
    // "[", or -1.
    qsizetype nextHeaderLine(const char *d, qsizetype pos, qsizetype size) const
    {
        qsizetype from = pos;
        for (;;) {
            const auto *open
                = static_cast<const char *>(std::memchr(d + from, '[', std::size_t(size - from)));
            if (!open)
                return -1;
            qsizetype begin = open - d;
            while (begin > pos && isBlank(d[begin - 1]))
                --begin;
            if (begin == pos || isLineEnd(d[begin - 1]))
                return begin;
            if (m_atFileStart && pos == 0 && begin == 3 && isByteOrderMark(d))
                return 0;
            from = (open - d) + 1;
        }
    }

    // Where the last line that may not be whole starts: after the last line end in
    // d[pos, size), or pos.
    static qsizetype lastLineStart(const char *d, qsizetype pos, qsizetype size)
    {
        for (qsizetype i = size; i > pos; --i) {
            if (isLineEnd(d[i - 1]))
                return i;
        }
        return pos;
    }

    void line(const char *d, qsizetype begin, qsizetype contentEnd, qsizetype end)
    {
        const QByteArrayView whole(d + begin, contentEnd - begin);
        const LineParts parts = parseLine(d, begin, contentEnd, m_atFileStart);
        const QByteArrayView name(d + parts.nameBegin, parts.nameEnd - parts.nameBegin);
        if (parts.kind == LineParts::Kind::Section) {
            if (m_inSection) {
                // The section ends; a later one of its name would be a repeat.
                m_sectionEnd = m_base + begin;
                m_stoppedAt = m_sectionEnd;
                if (m_locate && m_search)
                    findLastKey(d, begin);
                m_done = true;
                return;
            }
            const Wanted &section = m_scan.m_section;
            if (isAscii(name)) {
                if (!section.isAscii || section.ascii.size() != name.size())
                    return;
                for (qsizetype i = 0; i < name.size(); ++i) {
                    if (lower(name[i]) != section.ascii[i])
                        return;
                }
            } else if (decodePart(name, whole).toCaseFolded() != section.folded) {
                return;
            }
            m_inSection = true;
            m_headerAt = m_base + begin;
            m_bodyStart = m_base + end;
            m_lastKey = spanOf(begin, parts.nameBegin, -1, contentEnd, end);
            return;
        }

        if (!m_inSection || parts.kind != LineParts::Kind::Key)
            return;
        if (m_collect) {
            const quint32 hash = isAscii(name) ? hashAscii(name)
                                               : hashUnits(decodePart(name, whole).toCaseFolded());
            m_collect->push_back(quint64(hash) << 32 | quint64(m_base + begin));
            return;
        }
        if (m_locate && !m_search)
            m_lastKey = spanOf(begin, parts.nameBegin, parts.valueBegin, contentEnd, end);
        int index;
        if (isAscii(name)) {
            index = m_scan.findKey(name.data(), name.size(), nullptr);
        } else {
            const QString folded = decodePart(name, whole).toCaseFolded();
            index = m_scan.findKey(nullptr, 0, &folded);
        }
        if (index < 0 || m_values[std::size_t(index)])
            return; // not asked for, or a repeat: the first one counts
        if (m_locate && index == 0) {
            m_found = spanOf(begin, parts.nameBegin, parts.valueBegin, contentEnd, end);
            const QByteArrayView spelled(d + parts.nameBegin, parts.valueBegin - parts.nameBegin);
            // A name read as Windows-1252 gets a new value in UTF-8: it is re-encoded, so
            // that the line stays one encoding and reads back the same.
            if (!isAscii(spelled) && !whole.isValidUtf8())
                m_rewrittenName = decodeCp1252(spelled).toUtf8();
            m_done = true;
            return;
        }
        m_values[std::size_t(index)] = keyValue(whole, parts.valueBegin - begin);
        if (--m_missing == 0) {
            m_done = true;
            m_stoppedAt = m_base + begin;
        }
    }

    // Looks for the key in d[from, to), whole lines from a line start of the
    // section on.
    void searchBody(const char *d, qsizetype from, qsizetype to)
    {
        const KeySearch &s = *m_search;
        // Where the line around p starts: after the line end before it.
        const auto lineStart = [&](qsizetype p) {
            while (p > from && !isLineEnd(d[p - 1]))
                --p;
            return p;
        };
        const auto parseAt = [&](qsizetype begin) {
            qsizetype contentEnd = begin;
            while (contentEnd < to && !isLineEnd(d[contentEnd]))
                ++contentEnd;
            qsizetype end = contentEnd;
            if (end < to)
                end += (d[end] == '\r' && end + 1 < to && d[end + 1] == '\n') ? 2 : 1;
            line(d, begin, contentEnd, end);
            return contentEnd;
        };
        const auto visit = [&](qsizetype p) -> qsizetype {
            const char c = d[p];
            // A "[" or a name at a line's start, past blanks.
            qsizetype begin = p;
            while (begin > from && isBlank(d[begin - 1]))
                --begin;
            const bool startsLine = begin == from || isLineEnd(d[begin - 1]);
            if (startsLine && (c == '[' || (p + s.key.size() < to && s.anchorAt(d, p)))) {
                const qsizetype contentEnd = parseAt(begin);
                return m_done ? -1 : std::max(contentEnd, p + 1);
            }
            if (s.isTwin(c)) {
                // A twin may stand anywhere in a name: the whole line is parsed.
                const qsizetype contentEnd = parseAt(lineStart(p));
                return m_done ? -1 : std::max(contentEnd, p + 1);
            }
            return p + 1;
        };
        const CandidateSearch next = candidateSearch();
        for (qsizetype p = from; (p = next(s, d, p, to)) < to;) {
            p = visit(p);
            if (p < 0)
                return;
        }
    }

    ProfileLineSpan spanOf(qsizetype begin, qsizetype nameBegin, qsizetype valueBegin,
                           qsizetype contentEnd, qsizetype end) const
    {
        return { m_base + begin, m_base + nameBegin, valueBegin < 0 ? -1 : m_base + valueBegin,
                 m_base + contentEnd, m_base + end };
    }

    // The section's last key line before d[end], walking back over its lines;
    // its header when it has none. Unknown when the walk reaches d[0] before
    // the section's start.
    void findLastKey(const char *d, qsizetype end)
    {
        const qsizetype start = std::max<qsizetype>(m_bodyStart - m_base, 0);
        while (end > start) {
            qsizetype contentEnd = end;
            if (d[end - 1] == '\n')
                contentEnd = (end - 2 >= start && d[end - 2] == '\r') ? end - 2 : end - 1;
            else if (d[end - 1] == '\r')
                contentEnd = end - 1;
            qsizetype begin = contentEnd;
            while (begin > start && !isLineEnd(d[begin - 1]))
                --begin;
            const LineParts parts = parseLine(d, begin, contentEnd, false);
            if (parts.kind == LineParts::Kind::Key) {
                m_lastKey = spanOf(begin, parts.nameBegin, parts.valueBegin, contentEnd, end);
                return;
            }
            end = begin;
        }
        if (m_bodyStart < m_base)
            m_lastKeyKnown = false;
    }

    const ProfileScan &m_scan;
    ProfileValues m_values;
    std::size_t m_missing;
    bool m_locate;
    std::vector<quint64> *m_collect;
    std::optional<KeySearch> m_search;
    bool m_inSection = false;
    bool m_atFileStart = true;
    bool m_done = false;
    qsizetype m_base = 0;
    qsizetype m_headerAt = -1;
    qsizetype m_bodyStart = 0;
    qsizetype m_sectionEnd = -1;
    qsizetype m_stoppedAt = 0;
    ProfileLineSpan m_found;
    QByteArray m_rewrittenName;
    ProfileLineSpan m_lastKey;
    bool m_lastKeyKnown = true;
};

ProfileValues ProfileScan::scan(QByteArrayView bytes) const
{
    Pass pass(*this);
    pass.feed(bytes.data(), std::min(bytes.size(), ProfileDocument::MaxSize), true);
    return pass.values();
}

ProfileLocation ProfileScan::locate(QByteArrayView bytes) const
{
    Pass pass(*this, true);
    const qsizetype size = std::min(bytes.size(), ProfileDocument::MaxSize);
    pass.feed(bytes.data(), size, true);
    pass.finish(bytes.data(), size);
    return *pass.location(); // all the bytes are at hand
}

std::optional<ProfileLocation> ProfileScan::locate(const Reader &read, qsizetype blockSize) const
{
    Pass pass(*this, true);
    if (!run(pass, read, blockSize))
        return std::nullopt;
    return pass.location();
}

const std::vector<ProfileScan::FoldTwin> &ProfileScan::foldTwins()
{
    static const std::vector<FoldTwin> twins {
        { U'\u017f', 's', '\xc5' }, // LATIN SMALL LETTER LONG S
        { U'\u212a', 'k', '\xe2' }, // KELVIN SIGN
        { U'\ufeff', 0, '\xef' }, // BYTE ORDER MARK: UTF-8 decoding drops it
    };
    return twins;
}

std::optional<ProfileValues> ProfileScan::scan(const Reader &read, qsizetype blockSize,
                                               qsizetype *sectionPassed) const
{
    Pass pass(*this);
    if (!run(pass, read, blockSize))
        return std::nullopt;
    if (sectionPassed)
        *sectionPassed = pass.sectionPassed();
    return pass.values();
}

bool ProfileScan::run(Pass &pass, const Reader &read, qsizetype blockSize)
{
    if (pass.done())
        return true;
    blockSize = std::max<qsizetype>(blockSize, 1);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    qsizetype filled = 0; // bytes of buffer holding the document, from a line start on
    qsizetype base = 0; // where buffer[0] lies in the document
    while (!pass.done()) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const qsizetype got
            = read(buffer.data() + filled, std::min(blockSize, buffer.size() - filled));
        if (got < 0)
            return false;
        const bool eof = got == 0;
        filled += got;
        pass.setBase(base);
        const qsizetype used = pass.feed(buffer.constData(), filled, eof);
        if (eof) {
            pass.finish(buffer.constData(), filled);
            break;
        }
        std::memmove(buffer.data(), buffer.constData() + used, std::size_t(filled - used));
        filled -= used;
        base += used;
    }
    return true;
}

// ---------------------------------------------------------------------------

std::optional<ProfileIndex>
ProfileIndex::build(QStringView section, const ProfileScan::Reader &read, qsizetype blockSize)
{
    const ProfileScan scan(section, {});
    std::vector<quint64> lines;
    ProfileScan::Pass pass(scan, false, &lines);
    qsizetype total = 0;
    const bool ok = ProfileScan::run(
        pass,
        [&](char *data, qsizetype size) {
            const qsizetype got = read(data, size);
            total += std::max<qsizetype>(got, 0);
            // Offsets are kept in 32 bits.
            return total > qsizetype(std::numeric_limits<quint32>::max()) ? -1 : got;
        },
        blockSize);
    if (!ok)
        return std::nullopt;

    ProfileIndex index;
    index.m_section = scan.m_section.folded;
    index.m_found = pass.sectionFound();
    index.m_header = pass.headerAt();
    // About four lines a bucket, in their document order (a counting sort).
    while ((std::size_t(1) << index.m_bits) * 4 < lines.size() && index.m_bits < 30)
        ++index.m_bits;
    index.m_starts.assign((std::size_t(1) << index.m_bits) + 1, 0);
    const auto bucketOf
        = [&](quint64 line) { return index.m_bits ? std::size_t(line >> (64 - index.m_bits)) : 0; };
    for (const quint64 line : lines)
        ++index.m_starts[bucketOf(line) + 1];
    for (std::size_t b = 1; b < index.m_starts.size(); ++b)
        index.m_starts[b] += index.m_starts[b - 1];
    index.m_offsets.resize(lines.size());
    std::vector<quint32> next(index.m_starts.begin(), index.m_starts.end() - 1);
    for (const quint64 line : lines)
        index.m_offsets[next[bucketOf(line)]++] = quint32(line);
    return index;
}

qsizetype ProfileIndex::memory() const
{
    const std::size_t entries = m_starts.capacity() + m_offsets.capacity();
    return qsizetype(entries) * qsizetype(sizeof(quint32));
}

std::pair<qsizetype, qsizetype> ProfileIndex::bucket(quint32 hash) const
{
    const std::size_t b = m_bits ? std::size_t(hash >> (32 - m_bits)) : 0;
    return { qsizetype(m_starts[b]), qsizetype(m_starts[b + 1]) };
}

std::optional<QByteArray> ProfileIndex::lineAt(const ReadAt &readAt, qsizetype offset)
{
    // From the byte before the line, which must end the previous one; a line
    // that starts the document gets a line end put before it.
    QByteArray line(512, Qt::Uninitialized);
    qsizetype filled = 0;
    if (offset == 0)
        line[filled++] = '\n';
    for (;;) {
        if (filled == line.size())
            line.resize(line.size() * 2);
        const qsizetype got
            = readAt(line.data() + filled, line.size() - filled, offset - 1 + filled);
        if (got < 0)
            return std::nullopt;
        const qsizetype from = std::max<qsizetype>(filled, 1);
        filled += got;
        if (filled == 0 || !isLineEnd(line[0]))
            return std::nullopt;
        const char *end
            = std::find_if(line.constData() + from, line.constData() + filled, isLineEnd);
        if (end != line.constData() + filled || got == 0) {
            line.truncate(end - line.constData());
            return line;
        }
    }
}

ProfileIndex::Outcome ProfileIndex::read(const QStringList &keys, const ReadAt &readAt,
                                         ProfileValues &values) const
{
    values.assign(std::size_t(keys.size()), std::nullopt);
    if (!m_found)
        return Outcome::Answered;
    // The header is where it was.
    const std::optional<QByteArray> header = lineAt(readAt, m_header);
    if (!header)
        return Outcome::Changed;
    const QByteArrayView content = QByteArrayView(*header).sliced(1);
    const LineParts head = parseLine(content.data(), 0, content.size(), m_header == 0);
    if (head.kind != LineParts::Kind::Section
        || decodePart(content.sliced(head.nameBegin, head.nameEnd - head.nameBegin), content)
                .toCaseFolded()
            != m_section)
        return Outcome::Changed;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString folded = keys.at(k).toCaseFolded();
        const auto [first, last] = bucket(hashUnits(folded));
        if (last - first > BucketMax)
            return Outcome::Undecided;
        for (qsizetype i = first; i < last; ++i) {
            const std::optional<QByteArray> line = lineAt(readAt, m_offsets[std::size_t(i)]);
            if (!line)
                return Outcome::Changed;
            const LineParts parts = parseLine(line->constData(), 1, line->size(), false);
            if (parts.kind != LineParts::Kind::Key)
                return Outcome::Changed;
            const QByteArrayView whole = QByteArrayView(*line).sliced(1);
            const QByteArrayView name(line->constData() + parts.nameBegin,
                                      parts.nameEnd - parts.nameBegin);
            if (decodePart(name, whole).toCaseFolded() == folded) {
                values[std::size_t(k)] = keyValue(whole, parts.valueBegin - 1);
                break; // the first line of the name in the section
            }
        }
    }
    return Outcome::Answered;
}

} // namespace quorv
