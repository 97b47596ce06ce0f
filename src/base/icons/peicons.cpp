// SPDX-License-Identifier: GPL-3.0-or-later
// Our own: Debian ships no library for these resource tables (icoutils has only tools).
// The resource table of PE32 and PE32+ images (.exe, .dll): a tree of three
// levels (type, name, language) in the resource section, whose leaves give
// the data of each resource as an address relative to the image base.
//
// A damaged tree may name a directory again, or point into one from many
// places; each directory is read at most once, and a language directory only
// as far as its first entry, so the cost stays linear in the file's size.
#include "base/icons/winicons.h"

#include <QSet>

namespace quorv::winres {

namespace {

constexpr quint16 RtIcon = 3;
constexpr quint16 RtGroupIcon = 14;
constexpr quint32 SubdirectoryFlag = 0x80000000u;
constexpr quint32 NameFlag = 0x80000000u;

struct Section
{
    quint32 virtualAddress;
    quint32 rawSize;
    quint32 rawOffset;
};

class PeResources
{
public:
    explicit PeResources(const ByteSource &source)
        : m_source(source)
    {
    }

    std::optional<IconResources> read();

private:
    struct Entry
    {
        quint32 name;
        quint32 target;
    };

    // The entries of the directory at offset (relative to the resource
    // section), at most maxEntries of them; empty when it does not fit in the
    // file or was read before.
    QList<Entry> directory(quint32 offset, qint64 maxEntries = 0x20000) const;
    // The data of the first language of the name entry's subdirectory.
    std::optional<Range> leaf(const Entry &nameEntry) const;
    std::optional<qint64> fileOffset(quint32 rva, quint32 size) const;

    const ByteSource &m_source;
    QList<Section> m_sections;
    qint64 m_base = 0;
    mutable QSet<quint32> m_read; // directories read so far
};

std::optional<IconResources> PeResources::read()
{
    const auto header = m_source.u32(0x3c);
    if (!header)
        return std::nullopt;
    const qint64 coff = qint64(*header) + 4;
    const auto sectionCount = m_source.u16(coff + 2);
    const auto optionalSize = m_source.u16(coff + 16);
    const qint64 optional = coff + 20;
    const auto magic = m_source.u16(optional);
    if (!sectionCount || !optionalSize || !magic)
        return std::nullopt;
    qint64 directories = 0;
    if (*magic == 0x10b)
        directories = 96;
    else if (*magic == 0x20b)
        directories = 112;
    else
        return std::nullopt;

    // Headers that do not fit in the file: no usable image.
    const auto rvaCount = m_source.u32(optional + directories - 4);
    const qint64 table = optional + *optionalSize;
    const auto sections = m_source.read(table, qint64(*sectionCount) * 40);
    if (!rvaCount || !sections || directories > *optionalSize)
        return std::nullopt;

    IconResources result;
    // The resource directory is data directory 2.
    if (*rvaCount < 3 || directories + 3 * 8 > *optionalSize)
        return result;
    const auto resourceRva = m_source.u32(optional + directories + 16);
    if (!resourceRva || *resourceRva == 0)
        return result;
    for (qsizetype i = 0; i < *sectionCount; ++i) {
        const BufferSource s(QByteArrayView(*sections).sliced(i * 40, 40));
        m_sections << Section { *s.u32(12), *s.u32(16), *s.u32(20) };
    }
    const auto base = fileOffset(*resourceRva, 16);
    if (!base)
        return result;
    m_base = *base;

    std::optional<Entry> icons, groups;
    for (const Entry &type : directory(0)) {
        if (type.name & NameFlag || !(type.target & SubdirectoryFlag))
            continue;
        if (type.name == RtIcon && !icons)
            icons = type;
        else if (type.name == RtGroupIcon && !groups)
            groups = type;
    }
    if (groups) {
        // Named groups come first in the table, then numbered ones: that is
        // the order that icon numbers count.
        for (const Entry &group : directory(groups->target & ~SubdirectoryFlag)) {
            if (const auto data = leaf(group))
                result.groups << *data;
        }
    }
    if (icons) {
        for (const Entry &icon : directory(icons->target & ~SubdirectoryFlag)) {
            if (icon.name & NameFlag || icon.name > 0xffff
                || result.icons.contains(quint16(icon.name)))
                continue;
            if (const auto data = leaf(icon))
                result.icons.insert(quint16(icon.name), *data);
        }
    }
    return result;
}

QList<PeResources::Entry> PeResources::directory(quint32 offset, qint64 maxEntries) const
{
    if (m_read.contains(offset))
        return {};
    m_read.insert(offset);
    const qint64 at = m_base + offset;
    const auto named = m_source.u16(at + 12);
    const auto numbered = m_source.u16(at + 14);
    if (!named || !numbered)
        return {};
    const qint64 count = std::min(qint64(*named) + *numbered, maxEntries);
    const auto bytes = m_source.read(at + 16, count * 8);
    if (!bytes)
        return {};
    const BufferSource entries(*bytes);
    QList<Entry> out;
    out.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        out << Entry { *entries.u32(i * 8), *entries.u32(i * 8 + 4) };
    return out;
}

std::optional<Range> PeResources::leaf(const Entry &nameEntry) const
{
    if (!(nameEntry.target & SubdirectoryFlag))
        return std::nullopt;
    const QList<Entry> languages = directory(nameEntry.target & ~SubdirectoryFlag, 1);
    if (languages.isEmpty() || languages.first().target & SubdirectoryFlag)
        return std::nullopt;
    const qint64 entry = m_base + languages.first().target;
    const auto rva = m_source.u32(entry);
    const auto size = m_source.u32(entry + 4);
    if (!rva || !size)
        return std::nullopt;
    const auto offset = fileOffset(*rva, *size);
    if (!offset)
        return std::nullopt;
    return Range { *offset, *size };
}

std::optional<qint64> PeResources::fileOffset(quint32 rva, quint32 size) const
{
    for (const Section &s : m_sections) {
        if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
            continue;
        const quint32 within = rva - s.virtualAddress;
        if (size > s.rawSize - within)
            return std::nullopt;
        const qint64 offset = qint64(s.rawOffset) + within;
        if (!m_source.contains(offset, size))
            return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

} // namespace

std::optional<IconResources> readPeIconResources(const ByteSource &source)
{
    if (exeFormat(source) != ExeFormat::PE)
        return std::nullopt;
    return PeResources(source).read();
}

} // namespace quorv::winres
