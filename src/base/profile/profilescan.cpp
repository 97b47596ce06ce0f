// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/profile/profilescan.h"

#include "base/core/text.h"
#include "base/profile/profilefile.h"
#include "base/profile/profilesyntax.h"

#include <algorithm>
#include <cstring>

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

// One scan: the state carried from block to block.
class ProfileScan::Pass
{
public:
    explicit Pass(const ProfileScan &scan)
        : m_scan(scan)
        , m_values(scan.m_keys.size())
        , m_missing(scan.m_distinct)
    {
        if (m_missing == 0)
            m_done = true;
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
            line(d, pos, contentEnd);
            pos = end;
        }
        return consumed(m_done ? size : pos);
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

    void line(const char *d, qsizetype begin, qsizetype contentEnd)
    {
        const QByteArrayView whole(d + begin, contentEnd - begin);
        const LineParts parts = parseLine(d, begin, contentEnd, m_atFileStart);
        const QByteArrayView name(d + parts.nameBegin, parts.nameEnd - parts.nameBegin);
        if (parts.kind == LineParts::Kind::Section) {
            if (m_inSection) {
                // The section ends; a later one of its name would be a repeat.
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
            return;
        }

        if (!m_inSection || parts.kind != LineParts::Kind::Key)
            return;
        int index;
        if (isAscii(name)) {
            index = m_scan.findKey(name.data(), name.size(), nullptr);
        } else {
            const QString folded = decodePart(name, whole).toCaseFolded();
            index = m_scan.findKey(nullptr, 0, &folded);
        }
        if (index < 0 || m_values[std::size_t(index)])
            return; // not asked for, or a repeat: the first one counts
        const qsizetype valueBegin = parts.valueBegin;
        // ValueMax characters take at most four bytes each; what lies beyond is cut anyway.
        const QByteArrayView value(
            d + valueBegin,
            std::min(contentEnd - valueBegin, qsizetype(ProfileDocument::ValueMax) * 4));
        m_values[std::size_t(index)] = cutText(decodePart(value, whole), ProfileDocument::ValueMax);
        if (--m_missing == 0)
            m_done = true;
    }

    const ProfileScan &m_scan;
    ProfileValues m_values;
    std::size_t m_missing;
    bool m_inSection = false;
    bool m_atFileStart = true;
    bool m_done = false;
};

ProfileValues ProfileScan::scan(QByteArrayView bytes) const
{
    Pass pass(*this);
    pass.feed(bytes.data(), std::min(bytes.size(), ProfileDocument::MaxSize), true);
    return pass.values();
}

std::optional<ProfileValues> ProfileScan::scan(const Reader &read, qsizetype blockSize) const
{
    Pass pass(*this);
    if (pass.done())
        return pass.values();
    blockSize = std::max<qsizetype>(blockSize, 1);
    QByteArray buffer(blockSize, Qt::Uninitialized);
    qsizetype filled = 0; // bytes of buffer holding the document, from a line start on
    bool eof = false;
    while (!pass.done()) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than the buffer
        const qsizetype got
            = read(buffer.data() + filled, std::min(blockSize, buffer.size() - filled));
        if (got < 0)
            return std::nullopt;
        eof = got == 0;
        filled += got;
        const qsizetype used = pass.feed(buffer.constData(), filled, eof);
        if (eof)
            break;
        std::memmove(buffer.data(), buffer.constData() + used, std::size_t(filled - used));
        filled -= used;
    }
    return pass.values();
}

} // namespace quorv
